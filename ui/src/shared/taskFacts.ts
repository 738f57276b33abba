// One row per task: what every layer knows of a task without its code. Windows, texts and
// notifications (below tasks/) read these rows; each task folder attaches its own code (preset,
// form, script, icon) to its row in its `definition.ts`. A new task is a row here and a folder
// there; the compiler names every table that misses it.

/** The size a window opens at, and how small the user may make it. */
export interface WindowSize {
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
}

const taskWindowSize: WindowSize = { width: 872, height: 800, minWidth: 872, minHeight: 600 };

export interface TaskFacts {
  /** The task's name in the new-task menu, the result sections and the charts. */
  label: string;
  /** The task window's heading. */
  title: string;
  /** The task window's address. */
  route: string;
  windowSize: WindowSize;
  /** Seen in the terminal output once the toolkit has made the task's output. */
  successMarker: string;
  /** Below the documentation site's address. */
  docsPage: string;
  /** What a notification calls a finished run of the task. */
  outcomeWord: string;
  /** What the confirmation says before a result of the task is deleted; empty for none. */
  deleteConfirmation: string;
  /** The window is told when the main window has brought it back with a fresh preset. */
  focusNotice: boolean;
}

const folderCreated = 'The folder has been created.';
const deleteResultsText =
  'All related experimental results and files will be deleted. Are you sure you want to continue?';

/** In the order the app lists tasks in. */
const rows = {
  train: {
    label: 'Train',
    title: 'New training',
    route: '/main/examplecode/train',
    windowSize: taskWindowSize,
    successMarker: folderCreated,
    docsPage: 'tasks/train',
    outcomeWord: 'Training',
    deleteConfirmation: deleteResultsText,
    focusNotice: false,
  },
  compress: {
    label: 'Compress',
    title: 'Compression',
    route: '/main/examplecode/compress',
    windowSize: taskWindowSize,
    successMarker: folderCreated,
    docsPage: 'tasks/compress',
    outcomeWord: 'Compression',
    deleteConfirmation: deleteResultsText,
    focusNotice: true,
  },
  convert: {
    label: 'Convert',
    title: 'Conversion',
    route: '/main/examplecode/convert',
    windowSize: taskWindowSize,
    successMarker: folderCreated,
    docsPage: 'tasks/convert',
    outcomeWord: 'Conversion',
    deleteConfirmation:
      'Benchmark results will also be deleted, if you delete the convert task. Are you sure you want to continue?',
    focusNotice: true,
  },
  benchmark: {
    label: 'Benchmark',
    title: 'Benchmarking',
    route: '/main/examplecode/benchmark',
    windowSize: taskWindowSize,
    successMarker: 'JSON file saved',
    docsPage: 'tasks/benchmark',
    outcomeWord: 'Benchmark',
    deleteConfirmation: 'The action cannot be undone.',
    focusNotice: true,
  },
  retrain: {
    label: 'Retrain',
    title: 'Retraining',
    route: '/main/examplecode/retrain',
    windowSize: taskWindowSize,
    successMarker: folderCreated,
    docsPage: 'tasks/retrain',
    outcomeWord: 'Training',
    deleteConfirmation: '',
    focusNotice: false,
  },
} satisfies Record<string, TaskFacts>;

export type TaskType = keyof typeof rows;

export const taskFacts: { readonly [T in TaskType]: TaskFacts } = rows;

export const TASK_TYPES = Object.keys(rows) as readonly TaskType[];
