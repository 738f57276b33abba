// The GPU picker's own server terminal: every two seconds it runs the status command, and every
// frame the terminal prints is a cue to read the file the command writes. What happens when is
// decided by gpuCycleState.ts; this file carries it out.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../../workspace/connection';
import { deleteContents, getContents } from '../../workspace/jupyterClient';
import {
  openTerminalSession,
  stdoutOf,
  type TerminalSession,
  TerminalSessionError,
  terminalPreamble,
} from '../../workspace/terminalSession';
import { type CycleEffect, type CycleEvent, gpuCycleAfter, initialCycle } from './gpuCycleState';
import type { GpuListState } from './gpuList';
import { GPU_STATUS_FILE, type GpuStatusRead, readGpuStatus } from './gpuStatus';

export const GPU_QUERY_PERIOD_MS = 2000;
export const GPU_QUERY_COMMAND = `gpustat --json > ${GPU_STATUS_FILE} \n`;
/**
 * A closing window cannot delete the terminal (its page is gone before it could ask), so the
 * shell logs itself out once the queries stop, which ends the terminal on the server.
 */
const IDLE_LOGOUT_S = (5 * GPU_QUERY_PERIOD_MS) / 1000;
/** Typed once when the terminal opens; history off keeps thousands of status commands out of it. */
export const TERMINAL_SETUP_COMMAND = terminalPreamble(IDLE_LOGOUT_S);
/** With no status by then the spinner gives way to "GPUs Not Found". */
export const FIRST_STATUS_LIMIT_MS = 5 * GPU_QUERY_PERIOD_MS;

export interface GpuQueryCycle {
  /** Opens a terminal again after opening one failed; does nothing otherwise. */
  retry: () => void;
  /** Ends the cycle for good and deletes its terminal. */
  stop: () => void;
}

/** Deletes the status file, so that no later reader takes an old status for the server's. */
export function removeGpuStatus(connection: ServerConnection): void {
  deleteContents({ connection, path: GPU_STATUS_FILE }).catch(() => undefined);
}

async function readStatusFile(connection: ServerConnection): Promise<GpuStatusRead> {
  try {
    const file = await getContents({ connection, path: GPU_STATUS_FILE });
    return typeof file.content === 'string'
      ? readGpuStatus(file.content)
      : { ok: false, reason: `${GPU_STATUS_FILE} is not a text file.` };
  } catch (error) {
    return { ok: false, reason: reasonOf(error) };
  }
}

/** Starts querying the server's GPUs; `onList` hears every change of the list. */
export function startGpuQueryCycle(
  connection: ServerConnection,
  onList: (list: GpuListState) => void,
): GpuQueryCycle {
  let state = initialCycle;
  let session: TerminalSession | null = null;
  let ticks: ReturnType<typeof setInterval> | undefined;
  let deadline: ReturnType<typeof setTimeout> | undefined;

  const dispatch = (event: CycleEvent) => {
    const step = gpuCycleAfter(state, event);
    const changed = step.state.list !== state.list;
    state = step.state;
    step.effects.forEach(carryOut);
    if (changed) onList(state.list);
  };

  const lost = (terminal: number) => (error: unknown) =>
    dispatch({ type: 'lost', terminal, reason: reasonOf(error) });

  function open(terminal: number): void {
    session?.dispose();
    const opened = openTerminalSession(connection, {
      label: 'GPU query',
      idleLogoutSeconds: IDLE_LOGOUT_S,
      onFrame: (frame) => dispatch({ type: 'frame', terminal, text: stdoutOf(frame) }),
      onClose: (code) =>
        dispatch({ type: 'lost', terminal, reason: `its socket closed (${code}).` }),
    });
    session = opened;
    opened.ready.then(
      () => dispatch({ type: 'ready', terminal }),
      (error: unknown) => {
        if (!(error instanceof TerminalSessionError)) return;
        const { failure } = error;
        if (failure.kind === 'create') {
          dispatch({ type: 'openFailed', terminal, reason: failure.reason });
        } else if (failure.kind !== 'disposed') lost(terminal)(error);
      },
    );
    clearTimeout(deadline);
    deadline = setTimeout(() => dispatch({ type: 'noAnswer' }), FIRST_STATUS_LIMIT_MS);
  }

  function carryOut(effect: CycleEffect): void {
    switch (effect.type) {
      case 'open':
        open(effect.terminal);
        break;
      case 'closeTerminal':
        session?.dispose();
        session = null;
        break;
      case 'startTicks':
        clearInterval(ticks);
        ticks = setInterval(() => dispatch({ type: 'tick' }), GPU_QUERY_PERIOD_MS);
        break;
      case 'stopTicks':
        clearInterval(ticks);
        ticks = undefined;
        break;
      case 'clearDeadline':
        clearTimeout(deadline);
        break;
      case 'typeQuery':
        session?.type(GPU_QUERY_COMMAND).catch(lost(state.terminal));
        break;
      case 'read': {
        const { terminal, order, telling } = effect;
        void readStatusFile(connection).then((result) =>
          dispatch({ type: 'readEnded', terminal, order, telling, result }),
        );
        break;
      }
      case 'deleteStatusFile':
        removeGpuStatus(connection);
        break;
      case 'warn':
        console.warn(effect.message);
        break;
    }
  }

  dispatch({ type: 'start' });
  return {
    retry: () => dispatch({ type: 'retry' }),
    stop: () => dispatch({ type: 'stop' }),
  };
}
