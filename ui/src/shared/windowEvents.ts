// Every event that passes between the windows and the host, with its payload. Windows share no
// memory, so these names and records are the whole contract between them.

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
/**
 * Main → visualization window: a fresh record of the model the window shows, sent while that
 * model's training or compression runs; the window keeps the user's tab, sections and choices.
 */
export const VISUAL_DATA_UPDATE = 'visual-data-update';
/** Task window → main, when a run reported success: refresh the project contents now. */
export const REFRESH_CONTENTS = 'refresh-contents';
/** Task window → main, 500 ms after `REFRESH_CONTENTS`: select the new model. */
export const CHANGE_SELECTED_MODEL = 'change-selected-model';
/** Any window → host: true when signed in; anything else closes every window but main. */
export const TRANSFER_LOGIN_INFO = 'transfer-login-info';
/** Host → main, when the user chose Logout in the tray menu; its payload is the empty text. */
export const LOGOUT_FROM_TRAY = 'logout-from-tray';

/**
 * Host → the window that started a download with a `progress` name (the `save_file` command):
 * how far it has come, about ten times a second, and a final report before the command answers.
 */
export const DOWNLOAD_PROGRESS = 'download-progress';

export type JsonRecord = { [key: string]: Json };

export interface DownloadProgress {
  /** The name the page gave the download. */
  id: string;
  /** Bytes received and written so far. */
  received: number;
  /** The length the server announced; null when it announced none. */
  total: number | null;
  final: boolean;
}

export interface ChangeSelectedModel {
  /** Display path of the model folder: project, kind folder and model folder. */
  path: string;
  /** Whose result section to open; null opens none. */
  task: TaskType | null;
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

function isCount(value: Json | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

/** Reads a "download-progress" payload; undefined when it is not one. */
export function readDownloadProgress(payload: Json | undefined): DownloadProgress | undefined {
  if (!isJsonRecord(payload) || typeof payload.id !== 'string' || !isCount(payload.received)) {
    return undefined;
  }
  const total = payload.total ?? null;
  if (total !== null && !isCount(total)) return undefined;
  return { id: payload.id, received: payload.received, total, final: payload.final === true };
}
