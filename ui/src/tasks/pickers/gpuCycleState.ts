// The GPU query cycle as a state machine: what each thing heard from the server terminal, the
// status reads and the clock does to the list and to the cycle, and what the cycle does next. The
// driver in gpuQueryCycle.ts carries the effects out and feeds the outcomes back as events.

import { scanMarkers } from '../../workspace/terminalOutput';
import { type GpuListEvent, gpuListAfter, type GpuListState, initialGpuList } from './gpuList';
import type { GpuStatusRead } from './gpuStatus';

/** Terminals opened in a row, without a status read in between, before the picker gives up. */
export const REOPEN_LIMIT = 3;
const ERROR_WORD = 'Error';

export type CyclePhase =
  /** Not started yet. */
  | 'idle'
  /** A terminal is being made or is taking its preamble. */
  | 'opening'
  /** The status command is typed every period. */
  | 'querying'
  /** The status command printed an error: the list says so and no more commands are typed. */
  | 'errorSeen'
  /** No terminal could be made; `retry` opens one again. */
  | 'openFailed'
  /** Terminals kept closing before a status was read; `retry` opens one again. */
  | 'gaveUp'
  | 'stopped';

export interface CycleState {
  phase: CyclePhase;
  list: GpuListState;
  /** Counts the terminals opened; events of an earlier terminal carry its number and are dropped. */
  terminal: number;
  opensWithoutStatus: number;
  /**
   * Whether this terminal has been given a status command yet: the frames of its start come
   * before any command wrote the file, and reading nothing then is no sign that the command fails.
   */
  commandTyped: boolean;
  /** The newest output of this terminal, where an error word cut between frames waits for its rest. */
  heard: string;
  /** Reads may end out of order; an older read must not undo what a newer one found. */
  readsIssued: number;
  lastApplied: number;
}

export const initialCycle: CycleState = {
  phase: 'idle',
  list: initialGpuList,
  terminal: 0,
  opensWithoutStatus: 0,
  commandTyped: false,
  heard: '',
  readsIssued: 0,
  lastApplied: 0,
};

export type CycleEvent =
  | { type: 'start' }
  | { type: 'retry' }
  | { type: 'stop' }
  /** The terminal took its preamble. */
  | { type: 'ready'; terminal: number }
  /** A period has passed. */
  | { type: 'tick' }
  /** The terminal sent a frame; `text` is what it printed, if anything. */
  | { type: 'frame'; terminal: number; text: string }
  | { type: 'readEnded'; terminal: number; order: number; telling: boolean; result: GpuStatusRead }
  /** The terminal closed, or stopped taking input. */
  | { type: 'lost'; terminal: number; reason: string }
  | { type: 'openFailed'; terminal: number; reason: string }
  /** The time for a first status has run out. */
  | { type: 'noAnswer' };

export type CycleEffect =
  /** End the current terminal (if any), open terminal number `terminal`, restart the deadline. */
  | { type: 'open'; terminal: number }
  | { type: 'closeTerminal' }
  | { type: 'startTicks' }
  | { type: 'stopTicks' }
  | { type: 'clearDeadline' }
  | { type: 'typeQuery' }
  | { type: 'read'; terminal: number; order: number; telling: boolean }
  | { type: 'deleteStatusFile' }
  | { type: 'warn'; message: string };

export interface CycleStep {
  state: CycleState;
  effects: CycleEffect[];
}

const stay = (state: CycleState): CycleStep => ({ state, effects: [] });

function listed(state: CycleState, event: GpuListEvent): CycleState {
  return { ...state, list: gpuListAfter(state.list, event) };
}

function openAfresh(state: CycleState): CycleStep {
  const terminal = state.terminal + 1;
  return {
    state: {
      ...state,
      phase: 'opening',
      terminal,
      opensWithoutStatus: 1,
      commandTyped: false,
      heard: '',
    },
    effects: [{ type: 'open', terminal }],
  };
}

function reopen(state: CycleState, reason: string): CycleStep {
  const effects: CycleEffect[] = [
    { type: 'warn', message: `The GPU query terminal is lost: ${reason}` },
    { type: 'stopTicks' },
    { type: 'closeTerminal' },
  ];
  if (state.opensWithoutStatus >= REOPEN_LIMIT) {
    const gaveUp = { ...state, phase: 'gaveUp' as const };
    const event = { type: 'terminalFailed', reason: 'its terminals keep closing.' } as const;
    return { state: listed(gaveUp, event), effects };
  }
  const terminal = state.terminal + 1;
  return {
    state: {
      ...state,
      phase: 'opening',
      terminal,
      opensWithoutStatus: state.opensWithoutStatus + 1,
      commandTyped: false,
      heard: '',
    },
    effects: [...effects, { type: 'open', terminal }],
  };
}

function hear(state: CycleState, text: string): CycleStep {
  const { hits, tail } = scanMarkers(state.heard, text, [ERROR_WORD]);
  if (hits.length > 0) {
    return {
      state: listed({ ...state, phase: 'errorSeen', heard: tail }, { type: 'errorOutput' }),
      effects: [{ type: 'stopTicks' }, { type: 'deleteStatusFile' }],
    };
  }
  const order = state.readsIssued + 1;
  return {
    state: { ...state, readsIssued: order, heard: tail },
    effects: [{ type: 'read', terminal: state.terminal, order, telling: state.commandTyped }],
  };
}

function applyRead(
  state: CycleState,
  { order, telling, result }: { order: number; telling: boolean; result: GpuStatusRead },
): CycleStep {
  if (order < state.lastApplied) return stay(state);
  if (result.ok) {
    const read = { ...state, opensWithoutStatus: 0, lastApplied: order };
    return stay(listed(read, { type: 'read', gpus: result.gpus }));
  }
  const warned: CycleEffect[] = [
    { type: 'warn', message: `gpu data is not valid: ${result.reason}` },
  ];
  if (!telling) return { state, effects: warned };
  const failed = listed(
    { ...state, lastApplied: order },
    { type: 'readFailed', reason: result.reason },
  );
  return { state: failed, effects: warned };
}

/** What `event` does to the cycle in `state`. */
export function gpuCycleAfter(state: CycleState, event: CycleEvent): CycleStep {
  const terminalLive = state.phase === 'opening' || state.phase === 'querying';
  switch (event.type) {
    case 'start':
      return state.phase === 'idle' ? openAfresh(state) : stay(state);
    case 'retry':
      return state.phase === 'openFailed' || state.phase === 'gaveUp'
        ? openAfresh(state)
        : stay(state);
    case 'stop':
      return {
        state: { ...state, phase: 'stopped' },
        effects: [{ type: 'stopTicks' }, { type: 'clearDeadline' }, { type: 'closeTerminal' }],
      };
    case 'noAnswer':
      return state.phase === 'stopped' ? stay(state) : stay(listed(state, event));
    case 'tick':
      return state.phase === 'querying'
        ? { state: { ...state, commandTyped: true }, effects: [{ type: 'typeQuery' }] }
        : stay(state);
  }
  if (!terminalLive || event.terminal !== state.terminal) return stay(state);
  switch (event.type) {
    case 'ready':
      return state.phase === 'opening'
        ? {
            state: { ...state, phase: 'querying', commandTyped: false },
            effects: [{ type: 'startTicks' }],
          }
        : stay(state);
    case 'frame':
      return hear(state, event.text);
    case 'readEnded':
      return applyRead(state, event);
    case 'lost':
      return reopen(state, event.reason);
    case 'openFailed': {
      const failed = { ...state, phase: 'openFailed' as const };
      return {
        state: listed(failed, { type: 'terminalFailed', reason: event.reason }),
        effects: [
          { type: 'clearDeadline' },
          { type: 'warn', message: `Opening the GPU query terminal failed: ${event.reason}` },
        ],
      };
    }
  }
}
