// A task window or the visualization window starts empty: it asks the main window for its data
// once, and takes every answer for as long as its page is shown (the main window also re-sends
// when the user starts the same task again).

import { useEffect, useRef } from 'react';
import type { VisualizeData } from '../../workspace/visualizeData';
import type { TaskType } from '../../shared/vocabulary';
import { emitEvent, listenEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import {
  dataTransferEvent,
  isJsonRecord,
  readVisualizeData,
  syncDataEvent,
  type TaskPresets,
  VISUAL_DATA_TRANSFER,
  VISUAL_SYNC_DATA,
  windowFocusEvent,
} from '../../shared/windowEvents';
import { logFailure } from '../../bridge/errors';

/** The pages whose window the main window focuses after re-sending their preset. */
const focusListeningTasks: readonly TaskType[] = ['compress', 'convert', 'benchmark'];

/**
 * Takes every preset for `task` until the returned function is called. A payload that is not a
 * record is left out (and logged), so the page keeps its form rather than applying garbage.
 */
export function listenForTaskPreset<T extends TaskType>(
  task: T,
  onPreset: (preset: TaskPresets[T]) => void,
): () => void {
  const stops = [
    listenEvent(dataTransferEvent(task), (payload: Json | undefined) => {
      if (!isJsonRecord(payload)) {
        console.error(`Ignored a ${task} preset that is not a record: ${JSON.stringify(payload)}`);
        return;
      }
      onPreset(payload);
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

/** Takes every visualization record until the returned function is called. */
export function listenForVisualizeData(onData: (data: VisualizeData) => void): () => void {
  return listenEvent(VISUAL_DATA_TRANSFER, (payload) => {
    const data = readVisualizeData(payload);
    if (data === undefined) {
      console.error(
        `Ignored a visualization record of the wrong shape: ${JSON.stringify(payload)}`,
      );
      return;
    }
    onData(data);
  });
}

export function requestVisualizeData(): Promise<void> {
  return emitEvent(VISUAL_SYNC_DATA).catch(logFailure('Asking for the visualization data failed'));
}

/**
 * Listens while the calling page is shown and asks once. Listening starts before the request so
 * that a quick answer is not lost (events are not stored); the request is not repeated when the
 * effect runs again for the same key, as it does under React's strict mode.
 */
function useHandshake<A>(
  key: string,
  action: A,
  listen: (latest: { current: A }) => () => void,
  request: () => Promise<void>,
): void {
  const latest = useRef(action);
  const requestedKey = useRef<string | null>(null);
  useEffect(() => {
    latest.current = action;
  });
  useEffect(() => {
    const stop = listen(latest);
    if (requestedKey.current !== key) {
      requestedKey.current = key;
      void request();
    }
    return stop;
    // `listen` and `request` are fixed for a key; only a new key restarts the handshake.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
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

/** The handshake of the visualization page: `onData` gets every record the main window sends. */
export function useVisualizationHandshake(onData: (data: VisualizeData) => void): void {
  useHandshake(
    VISUAL_SYNC_DATA,
    onData,
    (latest) => listenForVisualizeData((data) => latest.current(data)),
    requestVisualizeData,
  );
}
