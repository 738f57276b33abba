// The visualization window asks the main window for its record once it opens, and shows every
// record the main window sends while the page is shown.

import { emitEvent, listenEvent, useHostEvent } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import type { Json } from '../../bridge/hostApi';
import { useHandshake } from '../../shared/windowHandshake';
import {
  isJsonRecord,
  VISUAL_DATA_TRANSFER,
  VISUAL_DATA_UPDATE,
  VISUAL_SYNC_DATA,
} from '../../shared/windowEvents';
import type { VisualizeData } from '../../workspace/visualizeData';

function isNullOr(value: Json | undefined, check: (value: Json) => boolean): boolean {
  return value === null || (value !== undefined && check(value));
}

/** Reads a "visual-data-transfer" payload; undefined when it does not have the record's shape. */
export function readVisualizeData(payload: Json | undefined): VisualizeData | undefined {
  if (!isJsonRecord(payload)) return undefined;
  const { trainVisualData, compressVisualData, benchmarkVisualData } = payload;
  const valid =
    isNullOr(trainVisualData, (value) => isJsonRecord(value)) &&
    isNullOr(compressVisualData, Array.isArray) &&
    isNullOr(benchmarkVisualData, Array.isArray);
  return valid ? (payload as unknown as VisualizeData) : undefined;
}

function readOrReport(payload: Json | undefined): VisualizeData | undefined {
  const data = readVisualizeData(payload);
  if (data === undefined) {
    console.error(`Ignored a visualization record of the wrong shape: ${JSON.stringify(payload)}`);
  }
  return data;
}

/** Takes every visualization record until the returned function is called. */
export function listenForVisualizeData(onData: (data: VisualizeData) => void): () => void {
  return listenEvent(VISUAL_DATA_TRANSFER, (payload) => {
    const data = readOrReport(payload);
    if (data !== undefined) onData(data);
  });
}

export function requestVisualizeData(): Promise<void> {
  return emitEvent(VISUAL_SYNC_DATA).catch(logFailure('Asking for the visualization data failed'));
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

/** The live updates of the model shown, for as long as the page is shown. */
export function useVisualizationUpdates(onUpdate: (data: VisualizeData) => void): void {
  useHostEvent(VISUAL_DATA_UPDATE, (payload) => {
    const data = readOrReport(payload);
    if (data !== undefined) onUpdate(data);
  });
}
