// Texts that several screens show: the warnings raised in toasts and the delete confirmations.

import { taskFacts, type TaskType } from './taskFacts';

export const warningMessages = {
  inProgress: 'Please complete your current task before starting a new experiment.',
  error: 'Your experiment has failed. Please start a new experiment.',
  pathNotFound: 'Path not found',
  download: 'Download once the task is completed.',
} as const;

/** What the confirmation says before deleting a result of `task`; empty for other kinds. */
export function deleteConfirmationText(task: TaskType): string {
  return taskFacts[task].deleteConfirmation;
}
