// A task window starts empty: it asks the main window for its preset once, and takes every
// preset for as long as its page is shown (the main window also re-sends when the user starts the
// same task again).

import type { TaskType } from '../../shared/vocabulary';
import { emitEvent, listenEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { dataTransferEvent, syncDataEvent, windowFocusEvent } from '../../shared/windowEvents';
import { useHandshake } from '../../shared/windowHandshake';
import { logFailure } from '../../bridge/errors';
import { readTaskPreset, type TaskPresets } from '../presets';

/** The pages whose window the main window focuses after re-sending their preset. */
const focusListeningTasks: readonly TaskType[] = ['compress', 'convert', 'benchmark'];

/**
 * Takes every preset for `task` until the returned function is called. A payload that is not a
 * preset of that task is left out (and logged), so the page keeps its form rather than applying
 * garbage.
 */
export function listenForTaskPreset<T extends TaskType>(
  task: T,
  onPreset: (preset: TaskPresets[T]) => void,
): () => void {
  const stops = [
    listenEvent(dataTransferEvent(task), (payload: Json | undefined) => {
      const preset = readTaskPreset(task, payload);
      if (preset === undefined) {
        console.error(`Ignored a ${task} preset of the wrong shape: ${JSON.stringify(payload)}`);
        return;
      }
      onPreset(preset);
    }),
  ];
  if (focusListeningTasks.includes(task)) {
    // The host has already brought the window to front; the notice asks for nothing more.
    stops.push(listenEvent(windowFocusEvent(task), () => undefined));
  }
  return () => {
    for (const stop of stops) stop();
  };
}

/** Asks the main window for the preset of `task`; a failure only reaches the console. */
export function requestTaskPreset(task: TaskType): Promise<void> {
  return emitEvent(syncDataEvent(task)).catch(logFailure(`Asking for the ${task} preset failed`));
}

/** The handshake of task page `task`: `onPreset` gets every preset the main window sends. */
export function useTaskHandshake<T extends TaskType>(
  task: T,
  onPreset: (preset: TaskPresets[T]) => void,
): void {
  useHandshake(
    task,
    onPreset,
    (latest) => listenForTaskPreset(task, (preset) => latest.current(preset)),
    () => requestTaskPreset(task),
  );
}
