// A task window starts empty: it asks the main window for its preset once, and takes every
// preset for as long as its page is shown (the main window also re-sends when the user starts the
// same task again).

import type { z } from 'zod/mini';
import { taskFacts, type TaskType } from '../../shared/taskFacts';
import { emitEvent, listenEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { dataTransferEvent, syncDataEvent, windowFocusEvent } from '../../shared/windowEvents';
import { useHandshake } from '../../shared/windowHandshake';
import { logFailure } from '../../bridge/errors';

/** What a task's preset is checked with where it enters the window. */
export type PresetSchema<Preset> = z.ZodMiniType<Preset>;

/**
 * Reads a preset that another window sent; undefined when `schema` does not take it, so that a
 * malformed event cannot fill a form with garbage.
 */
export function readPreset<Preset>(
  schema: PresetSchema<Preset>,
  payload: Json | undefined,
): Preset | undefined {
  const result = schema.safeParse(payload);
  return result.success ? result.data : undefined;
}

/**
 * Takes every preset for `task` until the returned function is called. A payload that is not a
 * preset of that task is left out (and logged), so the page keeps its form rather than applying
 * garbage.
 */
export function listenForTaskPreset<Preset>(
  task: TaskType,
  schema: PresetSchema<Preset>,
  onPreset: (preset: Preset) => void,
): () => void {
  const stops = [
    listenEvent(dataTransferEvent(task), (payload: Json | undefined) => {
      const preset = readPreset(schema, payload);
      if (preset === undefined) {
        console.error(`Ignored a ${task} preset of the wrong shape: ${JSON.stringify(payload)}`);
        return;
      }
      onPreset(preset);
    }),
  ];
  if (taskFacts[task].focusNotice) {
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
export function useTaskHandshake<Preset>(
  task: TaskType,
  schema: PresetSchema<Preset>,
  onPreset: (preset: Preset) => void,
): void {
  useHandshake(
    task,
    onPreset,
    (latest) => listenForTaskPreset(task, schema, (preset) => latest.current(preset)),
    () => requestTaskPreset(task),
  );
}
