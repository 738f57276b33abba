// Every event that passes between the windows and the host, with its payload. Windows share no
// memory, so these names and records are the whole contract between them.

import type { VisualizeData } from '../workspace/visualizeData';
import { TASK_TYPES, type TaskType } from './vocabulary';
import type { Json } from '../bridge/hostApi';

export type { TaskType };

/** Main → task window T: the preset for T. */
export function dataTransferEvent(task: TaskType): string {
  return `data-transfer-${task}`;
}

/** Task window T → main, once when its page opens: asks for the preset. */
export function syncDataEvent(task: TaskType): string {
  return `sync-data-${task}`;
}

/** Main → task window T, after re-sending a preset to a window that was open already. */
export function windowFocusEvent(task: TaskType): string {
  return `${task}-window-focus`;
}

/** Visualization window → main, once when its page opens. */
export const VISUAL_SYNC_DATA = 'visual_sync-data';
/** Main → visualization window: the visualization record. */
export const VISUAL_DATA_TRANSFER = 'visual-data-transfer';
/** Task window → main, when a run reported success: refresh the project contents now. */
export const REFRESH_CONTENTS = 'refresh-contents';
/** Task window → main, 500 ms after `REFRESH_CONTENTS`: select the new model. */
export const CHANGE_SELECTED_MODEL = 'change-selected-model';
/** Any window → host: true when signed in; anything else closes every window but main. */
export const TRANSFER_LOGIN_INFO = 'transfer-login-info';
/** Host → main, when the user chose Logout in the tray menu; its payload is the empty text. */
export const LOGOUT_FROM_TRAY = 'logout-from-tray';

export type JsonRecord = { [key: string]: Json };

// The task pages own the meaning of every preset field; until they exist the records stay open so
// that a field added on one side does not break the other.
export type TrainPreset = JsonRecord & { task?: Json; datasets?: Json };
export type RetrainPreset = JsonRecord & { task?: Json; selectedCompressedData?: Json };
export type CompressPreset = JsonRecord & {
  task?: Json;
  target_model_path?: Json;
  inputShape?: Json;
};
export type ConvertPreset = JsonRecord & {
  task?: Json;
  target_model_path?: Json;
  inputShape?: Json;
  availableOptions?: Json;
  presetData?: Json;
};
export type BenchmarkPreset = JsonRecord & { task?: Json; benchmarkOptions?: Json };

/** The payload of `dataTransferEvent(T)`, by task. */
export interface TaskPresets {
  train: TrainPreset;
  retrain: RetrainPreset;
  compress: CompressPreset;
  convert: ConvertPreset;
  benchmark: BenchmarkPreset;
}

export interface ChangeSelectedModel {
  /** Display path of the model folder: project, kind folder and model folder. */
  path: string;
  /** Whose result section to open; null opens none. */
  task: TaskType | null;
}

/** Payloads of the events with fixed names; `undefined` means the event carries none. */
export interface EventPayloads {
  [VISUAL_SYNC_DATA]: undefined;
  [VISUAL_DATA_TRANSFER]: VisualizeData;
  [REFRESH_CONTENTS]: undefined;
  [CHANGE_SELECTED_MODEL]: ChangeSelectedModel;
  [TRANSFER_LOGIN_INFO]: boolean;
  [LOGOUT_FROM_TRAY]: '';
}

export function isJsonRecord(payload: Json | undefined): payload is JsonRecord {
  return typeof payload === 'object' && payload !== null && !Array.isArray(payload);
}

function isTaskType(value: Json | undefined): value is TaskType {
  return (TASK_TYPES as readonly unknown[]).includes(value);
}

/**
 * Reads a "change-selected-model" payload that another window sent; undefined when it is not one,
 * so that a malformed event cannot select a wrong model. An absent `task` reads as null.
 */
export function readChangeSelectedModel(
  payload: Json | undefined,
): ChangeSelectedModel | undefined {
  if (!isJsonRecord(payload) || typeof payload.path !== 'string' || payload.path === '') {
    return undefined;
  }
  const task = payload.task ?? null;
  if (task !== null && !isTaskType(task)) return undefined;
  return { path: payload.path, task };
}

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
