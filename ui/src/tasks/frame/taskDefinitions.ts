// What every task window has of its own, beside its form and script: the frame's title, the text
// in the terminal output that says the run has started its work, and its documentation page.

import type { TaskType } from '../../shared/vocabulary';

export interface TaskDefinition {
  /** The frame's title. */
  title: string;
  /** Seen in the terminal output once the toolkit has made the task's output. */
  successMarker: string;
  /** Below the documentation site's address. */
  docsPage: string;
}

const folderCreated = 'The folder has been created.';

export const taskDefinitions: { [T in TaskType]: TaskDefinition } = {
  train: { title: 'New training', successMarker: folderCreated, docsPage: 'tasks/train' },
  retrain: { title: 'Retraining', successMarker: folderCreated, docsPage: 'tasks/retrain' },
  compress: { title: 'Compression', successMarker: folderCreated, docsPage: 'tasks/compress' },
  convert: { title: 'Conversion', successMarker: folderCreated, docsPage: 'tasks/convert' },
  benchmark: {
    title: 'Benchmarking',
    successMarker: 'JSON file saved',
    docsPage: 'tasks/benchmark',
  },
};

/** After Run, the window closes at the latest this long after the script was sent. */
export const FALLBACK_CLOSE_MS = 15_000;
/** Between the success marker and the window's closing. */
export const CLOSE_AFTER_SUCCESS_MS = 500;
