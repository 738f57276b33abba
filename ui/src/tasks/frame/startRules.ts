// Whether the main window may open a task window for the selected model, decided before anything
// opens; the caller shows the refusal's toast or the device dialog.

import { warningMessages } from '../../shared/texts';
import { isFailedStatus, type TaskType } from '../../shared/vocabulary';
import type { SelectedModelInfo } from '../../workspace/selection';

export type StartDecision =
  | { action: 'open' }
  | { action: 'refuse'; message: string }
  /** Benchmarking needs a completed conversion: the user chooses a device to convert for first. */
  | { action: 'chooseDevice' };

function statusRefusal(status: string | undefined): StartDecision | null {
  if (status === 'in_progress') return { action: 'refuse', message: warningMessages.inProgress };
  if (isFailedStatus(status)) {
    return { action: 'refuse', message: warningMessages.error };
  }
  return null;
}

export function startRule(task: TaskType, selection: SelectedModelInfo): StartDecision {
  const { modelInfo } = selection;
  const checksStatus =
    task === 'convert' ||
    task === 'benchmark' ||
    (task === 'compress' && modelInfo?.task_type === 'train');
  if (checksStatus) {
    const refusal = statusRefusal(modelInfo?.status);
    if (refusal) return refusal;
  }
  if (task === 'benchmark') {
    const converted = (selection.convertInfo ?? []).some((entry) => entry.status === 'completed');
    if (!converted) return { action: 'chooseDevice' };
  }
  return { action: 'open' };
}
