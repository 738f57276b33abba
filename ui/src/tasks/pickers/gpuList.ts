// The GPU picker's list as the query cycle learns about the server: not read yet (a spinner),
// empty ("GPUs Not Found", with the reason when one is known), or the GPUs.

import type { GpuRecord } from './gpuStatus';

/** Failed reads in a row after which the list counts as empty instead of not read yet. */
export const FAILED_READS_LIMIT = 3;

export interface GpuListState {
  /** Null until the list has been read. */
  gpus: readonly GpuRecord[] | null;
  failedReads: number;
  /** Why no GPUs are shown; null when the list is read or still awaited. */
  problem: string | null;
}

export type GpuListEvent =
  | { type: 'read'; gpus: readonly GpuRecord[] }
  | { type: 'readFailed'; reason: string }
  | { type: 'errorOutput' }
  | { type: 'terminalFailed'; reason: string }
  | { type: 'noAnswer' };

export const initialGpuList: GpuListState = { gpus: null, failedReads: 0, problem: null };

export const gpuProblems = {
  errorOutput: 'gpustat reported an error on the server.',
  unreadable: (reason: string) => `The GPU status could not be read: ${reason}`,
  terminal: (reason: string) => `Could not open a terminal on the server: ${reason}`,
  noAnswer: 'The terminal on the server does not answer.',
} as const;

export function gpuListAfter(state: GpuListState, event: GpuListEvent): GpuListState {
  switch (event.type) {
    case 'read':
      return { gpus: event.gpus, failedReads: 0, problem: null };
    case 'readFailed': {
      // A read may meet the file while the next command is rewriting it, so one failure keeps
      // what is shown; only a run of them means the status is not coming.
      const failedReads = state.failedReads + 1;
      return failedReads < FAILED_READS_LIMIT
        ? { ...state, failedReads }
        : { gpus: [], failedReads, problem: gpuProblems.unreadable(event.reason) };
    }
    case 'errorOutput':
      return { ...state, gpus: [], problem: gpuProblems.errorOutput };
    case 'terminalFailed':
      return { ...state, gpus: [], problem: gpuProblems.terminal(event.reason) };
    case 'noAnswer':
      return state.gpus === null ? { ...state, gpus: [], problem: gpuProblems.noAnswer } : state;
  }
}
