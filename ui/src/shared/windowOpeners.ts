// The main window opens the task windows and the visualization window. A window's label is its
// identity, so there is never more than one window per task: a second start reaches the open one.

import { taskFacts, type TaskType, type WindowSize } from './taskFacts';
import { host } from '../bridge/host';
import { reasonOf } from '../bridge/errors';

// The charts are laid out for the full height, so this window does not shrink.
export const visualizationWindowSize: WindowSize = {
  width: 872,
  height: 800,
  minWidth: 872,
  minHeight: 800,
};

/** The main window's label, given by the host at start. */
export const MAIN_LABEL = 'main';
export const VISUALIZATION_LABEL = 'Visualization';
export const VISUALIZATION_ROUTE = '/main/visualization';

/** The label, and the title, of task T's window: T with its first character in upper case. */
export function taskWindowLabel(task: TaskType): string {
  return task.charAt(0).toUpperCase() + task.slice(1);
}

export function taskRoute(task: TaskType): string {
  return taskFacts[task].route;
}

/** What to do when the window is open already; the opener does not wait for it. */
export type ExistingWindowAction = () => void | Promise<void>;

function startWithoutWaiting(label: string, action: ExistingWindowAction): void {
  const run = async () => {
    await action();
  };
  run().catch((error: unknown) => {
    console.error(`Updating the open window "${label}" failed: ${reasonOf(error)}`);
  });
}

/**
 * Brings the window `label` to front, or creates it at `route`. The user sees no message when a
 * window cannot be opened, so the outcome goes to the console only and the caller never fails.
 */
async function openWindow(
  label: string,
  route: string,
  onExisting: ExistingWindowAction,
  size: WindowSize,
): Promise<void> {
  const windows = host().window;
  if (windows.labels().includes(label)) {
    startWithoutWaiting(label, onExisting);
    try {
      await windows.focus(label);
      console.info(`Brought the open window "${label}" to front.`);
    } catch (error) {
      console.error(`Could not bring the window "${label}" to front: ${reasonOf(error)}`);
    }
    return;
  }
  try {
    await windows.create({ label, url: route, title: label, ...size });
    console.info(`Opened the window "${label}" at ${route}.`);
  } catch (error) {
    console.error(`Could not open the window "${label}" at ${route}: ${reasonOf(error)}`);
  }
}

export function openTaskWindow(
  task: TaskType,
  route: string,
  onExisting: ExistingWindowAction,
  size: WindowSize = taskFacts[task].windowSize,
): Promise<void> {
  return openWindow(taskWindowLabel(task), route, onExisting, size);
}

export function openVisualizationWindow(
  route: string,
  onExisting: ExistingWindowAction,
): Promise<void> {
  return openWindow(VISUALIZATION_LABEL, route, onExisting, visualizationWindowSize);
}
