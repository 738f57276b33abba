// Texts that several screens show: the warnings raised in toasts and the delete confirmations.

import type { TaskType } from './vocabulary';

export const warningMessages = {
  inProgress: 'Please complete your current task before starting a new experiment.',
  error: 'Your experiment has failed. Please start a new experiment.',
  pathNotFound: 'Path not found',
  download: 'Download once the task is completed.',
} as const;

const deleteResultsText =
  'All related experimental results and files will be deleted. Are you sure you want to continue?';

const deleteConfirmationTexts: Partial<Record<TaskType, string>> = {
  train: deleteResultsText,
  compress: deleteResultsText,
  convert:
    'Benchmark results will also be deleted, if you delete the convert task. Are you sure you want to continue?',
  benchmark: 'The action cannot be undone.',
};

/** What the confirmation says before deleting a result of `task`; empty for other kinds. */
export function deleteConfirmationText(task: TaskType): string {
  return deleteConfirmationTexts[task] ?? '';
}
