// The GPU picker's own server terminal: every two seconds it runs the status command, and every
// frame the terminal prints is a cue to read the file the command writes.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../../workspace/connection';
import { deleteContents, deleteTerminal, getContents } from '../../workspace/jupyterClient';
import { getTerminal, stdinFrame, type TerminalSocket } from '../../workspace/terminalChannel';
import { type GpuListEvent, gpuListAfter, type GpuListState, initialGpuList } from './gpuList';
import { GPU_STATUS_FILE, readGpuStatus } from './gpuStatus';

export const GPU_QUERY_PERIOD_MS = 2000;
export const GPU_QUERY_COMMAND = `gpustat --json > ${GPU_STATUS_FILE} \n`;
/**
 * Typed once when the terminal opens. A closing window cannot delete the terminal (its page is
 * gone before it could ask), so the shell logs itself out once the queries stop, which ends the
 * terminal on the server; and it keeps thousands of status commands out of the user's history.
 */
export const TERMINAL_SETUP_COMMAND = `unset HISTFILE; TMOUT=${(5 * GPU_QUERY_PERIOD_MS) / 1000}\n`;
/** With no status by then the spinner gives way to "GPUs Not Found". */
export const FIRST_STATUS_LIMIT_MS = 5 * GPU_QUERY_PERIOD_MS;
/** Terminals opened in a row, without a status read in between, before the picker gives up. */
const REOPEN_LIMIT = 3;
const ERROR_WORD = 'Error';

export interface GpuQueryCycle {
  /** Opens a terminal again after opening one failed; does nothing otherwise. */
  retry: () => void;
  /** Ends the cycle for good and deletes its terminal. */
  stop: () => void;
}

/** Starts querying the server's GPUs; `onList` hears every change of the list. */
export function startGpuQueryCycle(
  connection: ServerConnection,
  onList: (list: GpuListState) => void,
): GpuQueryCycle {
  let list = initialGpuList;
  let stopped = false;
  let errorSeen = false;
  // Handlers of a terminal that was replaced or given up must not act any more.
  let attempt = 0;
  let opening = false;
  let opensWithoutStatus = 0;
  let terminal: string | null = null;
  let timer: ReturnType<typeof setInterval> | undefined;
  let statusDeadline: ReturnType<typeof setTimeout> | undefined;
  // Reads may end out of order; an older read must not undo what a newer one found.
  let readsIssued = 0;
  let lastApplied = 0;
  // The frames of the terminal's start come before any command wrote the file: reading nothing
  // then is no sign that the command fails.
  let commandTyped = false;

  const change = (event: GpuListEvent) => {
    list = gpuListAfter(list, event);
    onList(list);
  };
  const current = (own: number) => !stopped && !errorSeen && own === attempt;
  const stopTimer = () => {
    clearInterval(timer);
    timer = undefined;
  };
  const removeTerminal = (name: string) => {
    deleteTerminal({ connection, terminal_id: name }).catch((error: unknown) => {
      console.warn(`Deleting the GPU query terminal ${name} failed: ${reasonOf(error)}`);
    });
  };

  async function readStatus(own: number, order: number, telling: boolean): Promise<void> {
    let event: GpuListEvent;
    try {
      const file = await getContents({ connection, path: GPU_STATUS_FILE });
      const result =
        typeof file.content === 'string'
          ? readGpuStatus(file.content)
          : { ok: false as const, reason: `${GPU_STATUS_FILE} is not a text file.` };
      event = result.ok
        ? { type: 'read', gpus: result.gpus }
        : { type: 'readFailed', reason: result.reason };
    } catch (error) {
      event = { type: 'readFailed', reason: reasonOf(error) };
    }
    if (!current(own) || order < lastApplied) return;
    if (event.type === 'read') opensWithoutStatus = 0;
    else console.warn(`gpu data is not valid: ${event.reason}`);
    if (event.type === 'readFailed' && !telling) return;
    lastApplied = order;
    change(event);
  }

  function hear(own: number, frame: string): Promise<void> | undefined {
    if (!current(own)) return undefined;
    if (frame.includes(ERROR_WORD)) {
      errorSeen = true;
      stopTimer();
      deleteContents({ connection, path: GPU_STATUS_FILE }).catch(() => {});
      change({ type: 'errorOutput' });
      return undefined;
    }
    readsIssued += 1;
    return readStatus(own, readsIssued, commandTyped);
  }

  function lost(own: number, error: unknown): void {
    if (!current(own)) return;
    console.warn(`The GPU query terminal is lost: ${reasonOf(error)}`);
    stopTimer();
    if (terminal !== null) removeTerminal(terminal);
    terminal = null;
    open();
  }

  function begin(own: number, socket: TerminalSocket): void {
    if (!current(own)) return;
    const type = (text: string) => {
      socket.send(stdinFrame(text)).catch((error: unknown) => lost(own, error));
    };
    type(TERMINAL_SETUP_COMMAND);
    commandTyped = false;
    stopTimer();
    timer = setInterval(() => {
      commandTyped = true;
      type(GPU_QUERY_COMMAND);
    }, GPU_QUERY_PERIOD_MS);
  }

  function open(): void {
    attempt += 1;
    const own = attempt;
    if (opensWithoutStatus >= REOPEN_LIMIT) {
      change({ type: 'terminalFailed', reason: 'its terminals keep closing.' });
      return;
    }
    opensWithoutStatus += 1;
    opening = true;
    clearTimeout(statusDeadline);
    statusDeadline = setTimeout(() => change({ type: 'noAnswer' }), FIRST_STATUS_LIMIT_MS);
    getTerminal(connection, {
      onopen: (socket) => begin(own, socket),
      onmessage: ({ data }) => hear(own, data),
      onclose: (code) => lost(own, new Error(`its socket closed (${code}).`)),
    }).then(
      ({ name }) => {
        if (own === attempt) opening = false;
        if (stopped || own !== attempt) removeTerminal(name);
        else terminal = name;
      },
      (error: unknown) => {
        if (own !== attempt || stopped) return;
        opening = false;
        clearTimeout(statusDeadline);
        console.warn(`Opening the GPU query terminal failed: ${reasonOf(error)}`);
        change({ type: 'terminalFailed', reason: reasonOf(error) });
      },
    );
  }

  open();
  return {
    retry: () => {
      if (stopped || errorSeen || opening || terminal !== null) return;
      opensWithoutStatus = 0;
      open();
    },
    stop: () => {
      stopped = true;
      stopTimer();
      clearTimeout(statusDeadline);
      if (terminal !== null) removeTerminal(terminal);
      terminal = null;
    },
  };
}
