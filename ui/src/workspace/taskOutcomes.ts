// Which tasks a new project tree shows as finished since the tree before: a result file whose status
// left "in_progress" for "completed", "error" or "stopped". The desktop notification says so.

import type { ContentsEntry } from './contentsEntry';
import {
  childNamed,
  childrenOf,
  readFirstBenchmarkStatus,
  readResultStatus,
} from './folderReading';
import { memo, type TreeReading } from './treeReading';
import {
  BENCHMARK_FILE,
  COMPRESSED_MODELS,
  CONVERTED,
  METADATA_FILE,
  MODEL_FOLDER_KINDS,
  type TaskType,
} from '../shared/vocabulary';
import { taskFacts } from '../shared/taskFacts';

type FinishedStatus = 'completed' | 'error' | 'stopped';

interface TaskState {
  status: string;
  task: TaskType;
  /** Display path of the model folder the result belongs to. */
  modelPath: string;
  modelName: string;
  /** The conversion folder's name, for a conversion or its benchmark. */
  conversion?: string;
}

export interface FinishedTask extends Omit<TaskState, 'status'> {
  status: FinishedStatus;
}

function isFinished(status: string): status is FinishedStatus {
  return status === 'completed' || status === 'error' || status === 'stopped';
}

function folders(entry: ContentsEntry | undefined): ContentsEntry[] {
  return (childrenOf(entry) ?? []).filter((child) => child.type === 'directory');
}

function addResults(
  states: Map<string, TaskState>,
  folder: ContentsEntry,
  own: Omit<TaskState, 'status'>,
  reading: TreeReading,
): void {
  const status = readResultStatus(folder.content, reading);
  if (status !== undefined) states.set(`${folder.path}/${METADATA_FILE}`, { ...own, status });
  const benchmark = readFirstBenchmarkStatus(folder.content, reading);
  if (benchmark !== undefined && childNamed(folder.content, BENCHMARK_FILE, reading)) {
    states.set(`${folder.path}/${BENCHMARK_FILE}`, {
      ...own,
      task: 'benchmark',
      status: benchmark,
    });
  }
}

const statesByTree = memo<readonly ContentsEntry[], Map<string, TaskState>>('task states');

/** Every task's status in the tree, by the path of its result file. */
function taskStates(
  contents: readonly ContentsEntry[],
  reading: TreeReading,
): Map<string, TaskState> {
  return reading.remember(statesByTree, contents, () => readTaskStates(contents, reading));
}

function readTaskStates(
  contents: readonly ContentsEntry[],
  reading: TreeReading,
): Map<string, TaskState> {
  const states = new Map<string, TaskState>();
  for (const kind of contents) {
    if (kind.type !== 'directory' || !MODEL_FOLDER_KINDS.includes(kind.name)) continue;
    const task: TaskType = kind.name === COMPRESSED_MODELS ? 'compress' : 'train';
    for (const model of folders(kind)) {
      const own = { task, modelPath: model.path, modelName: model.name };
      addResults(states, model, own, reading);
      for (const conversion of folders(childNamed(model.content, CONVERTED, reading))) {
        const ofConversion = { ...own, task: 'convert' as const, conversion: conversion.name };
        addResults(states, conversion, ofConversion, reading);
      }
    }
  }
  return states;
}

/** Tasks "in_progress" in `before` and finished in `after`, in the order of `after`. */
export function finishedTasks(
  before: readonly ContentsEntry[],
  after: readonly ContentsEntry[],
  reading: TreeReading,
): FinishedTask[] {
  const earlier = taskStates(before, reading);
  const finished: FinishedTask[] = [];
  for (const [file, state] of taskStates(after, reading)) {
    const { status } = state;
    if (earlier.get(file)?.status === 'in_progress' && isFinished(status)) {
      finished.push({ ...state, status });
    }
  }
  return finished;
}

/**
 * What the notifications watch: the trees of one server and project. A tree counts only once it
 * was fetched after the watch began, so that a tree cached from an earlier visit to the project is
 * not compared with a fresh one: no notification for what happened while the user looked away.
 */
export interface OutcomeWatch {
  scope: string;
  /** When the watch began (ms since the epoch). */
  since: number;
  /** The last tree compared; null until the first fresh one. */
  tree: readonly ContentsEntry[] | null;
}

/**
 * The watch after a tree of `scope` fetched at `fetchedAt` (undefined: nothing fetched, as after a
 * sign-out), and the tasks it shows finished. A new scope (start-up, another project or server)
 * starts a new watch that finds nothing finished in its first tree.
 */
export function observeTree(
  watch: OutcomeWatch | null,
  scope: string,
  tree: readonly ContentsEntry[] | null | undefined,
  fetchedAt: number,
  now: number,
  reading: TreeReading,
): { watch: OutcomeWatch; finished: FinishedTask[] } {
  if (watch === null || watch.scope !== scope || tree === undefined) {
    return { watch: { scope, since: now, tree: null }, finished: [] };
  }
  if (tree === null || fetchedAt < watch.since) return { watch, finished: [] };
  const finished = watch.tree === null ? [] : finishedTasks(watch.tree, tree, reading);
  return { watch: { ...watch, tree }, finished };
}

export const outcomeWords: Record<FinishedStatus, string> = {
  completed: 'completed',
  error: 'failed',
  stopped: 'stopped',
};

/** Longest name shown; the notification stays readable and within the host's bounds. */
const MAX_NAME = 120;

function isControl(char: string): boolean {
  const code = char.charCodeAt(0);
  return code < 0x20 || code === 0x7f;
}

/** A name as a notification shows it: one plain line of at most 120 characters. */
export function shownName(name: string): string {
  // Folder names may hold anything but "/"; a notification shows one plain line of each.
  const plain = [...name].map((char) => (isControl(char) ? ' ' : char)).join('');
  const chars = [...plain];
  return chars.length > MAX_NAME ? `${chars.slice(0, MAX_NAME - 1).join('')}…` : plain;
}

export interface TaskNotification {
  title: string;
  body: string;
  /** The model's display path, handed back on a click; empty when the host could not carry it. */
  tag: string;
}

const MAX_TAG_BYTES = 1000;

/** The notification of one finished task: what finished, how, and which model. */
export function notificationOf(task: FinishedTask): TaskNotification {
  const title = `${taskFacts[task.task].outcomeWord} ${outcomeWords[task.status]}`;
  const where = task.conversion === undefined ? '' : ` (${shownName(task.conversion)})`;
  const body = `${shownName(task.modelName)}${where}`;
  const fits =
    new TextEncoder().encode(task.modelPath).length <= MAX_TAG_BYTES &&
    ![...task.modelPath].some(isControl);
  return { title, body, tag: fits ? task.modelPath : '' };
}
