// One server terminal owned from its creation to its deletion. Every terminal the app types into
// gets the same start (history off, so that nothing typed is kept on the server's disk, and an
// optional idle logout), hands its frames to one listener, and reports how its socket ended; and
// a session given up before its terminal even exists still deletes that terminal once it does.

import { reasonOf } from '../bridge/errors';
import type { ServerConnection } from './connection';
import { deleteTerminal } from './jupyterClient';
import {
  type AttachedTerminal,
  getTerminal,
  stdinFrame,
  type TerminalSocket,
} from './terminalChannel';

/** Typed first into every terminal: the shell then writes no history file when it ends. */
const HISTORY_OFF = 'unset HISTFILE';
/**
 * Typed next: the folder the server serves, which every path the app types is relative to. A
 * terminal starts where the server process was started, often the user's home folder (a hub's
 * single-user server serving a project disk, `jupyter server --ServerApp.root_dir=…` run from
 * elsewhere); the server tells its terminals the folder it serves in JUPYTER_SERVER_ROOT.
 */
const TO_SERVED_FOLDER = 'cd "${JUPYTER_SERVER_ROOT:-.}"';

/**
 * The text a terminal frame shows: the server sends `["stdout", text]`; anything else (another
 * kind of message, or a frame that is not such an array) shows nothing.
 */
export function stdoutOf(frame: string): string {
  try {
    const message: unknown = JSON.parse(frame);
    return Array.isArray(message) && message[0] === 'stdout' && typeof message[1] === 'string'
      ? message[1]
      : '';
  } catch {
    return '';
  }
}

/**
 * The first line typed into a session's terminal: history off, into the served folder, and the
 * idle logout if any.
 */
export function terminalPreamble(idleLogoutSeconds?: number): string {
  const logout = idleLogoutSeconds === undefined ? '' : `; TMOUT=${idleLogoutSeconds}`;
  return `${HISTORY_OFF}; ${TO_SERVED_FOLDER}${logout}\n`;
}

/** Why a session is not (or no longer) taking input. */
export type TerminalFailure =
  | { kind: 'create'; reason: string }
  | { kind: 'socket'; message: string }
  | { kind: 'closed'; code: number; reason: string }
  | { kind: 'openTimeout'; limitMs: number }
  | { kind: 'send'; reason: string }
  | { kind: 'disposed' };

export class TerminalSessionError extends Error {
  constructor(
    readonly failure: TerminalFailure,
    cause?: unknown,
  ) {
    super(failureText(failure), { cause });
    this.name = 'TerminalSessionError';
  }
}

function failureText(failure: TerminalFailure): string {
  switch (failure.kind) {
    case 'create':
      return `the terminal could not be created: ${failure.reason}`;
    case 'socket':
      return `its socket failed: ${failure.message}`;
    case 'closed':
      return `its socket closed (${failure.code}${failure.reason ? `: ${failure.reason}` : ''}).`;
    case 'openTimeout':
      return `its socket did not open within ${failure.limitMs / 1000} s.`;
    case 'send':
      return `typing into it failed: ${failure.reason}`;
    case 'disposed':
      return 'the session was ended.';
  }
}

export interface TerminalSessionOptions {
  /** Names the terminal in console warnings, e.g. "version". */
  label: string;
  /** Seconds the shell may wait at its prompt before it logs itself out; never when absent. */
  idleLogoutSeconds?: number;
  /** The terminal's name on the server (see `createTerminal`); the server numbers it when absent. */
  terminalName?: string;
  /** How long the socket may take to open before `ready` fails; no limit of its own when absent. */
  openLimitMs?: number;
  /** Every frame the terminal sends, as its raw text, in arrival order. */
  onFrame?: (frame: string) => void;
  /** The socket failed; a close follows. */
  onError?: (message: string) => void;
  /** The socket closed, from either side, with the code received (1006 when none was). */
  onClose?: (code: number, reason: string) => void;
}

export interface TerminalSession {
  /** Resolves with the terminal's name once its socket is open and the preamble typed. */
  ready: Promise<string>;
  /** Types `text` as one message; include the line break that runs a command. */
  type: (text: string) => Promise<void>;
  /** Drops the socket and every handler; the terminal goes on running on the server. */
  detach: () => void;
  /** Drops the socket and every handler and deletes the terminal, now or as soon as it exists. */
  dispose: () => void;
}

/**
 * Creates a server terminal and attaches to it. `ready` fails with a `TerminalSessionError` when
 * the terminal cannot be made, or its socket fails, closes or does not open in time, before the
 * preamble was typed; after `detach` or `dispose` no handler runs any more.
 */
export function openTerminalSession(
  connection: ServerConnection,
  options: TerminalSessionOptions,
): TerminalSession {
  let ended: 'detached' | 'disposed' | null = null;
  let terminal: AttachedTerminal | null = null;
  let socket: TerminalSocket | null = null;
  let failure: TerminalSessionError | null = null;
  let reject: (error: TerminalSessionError) => void = () => {};
  let resolve: (name: string) => void = () => {};
  const ready = new Promise<string>((onReady, onFailure) => {
    resolve = onReady;
    reject = onFailure;
  });
  // A user that only listens to frames need not wait for `ready`.
  ready.catch(() => undefined);

  const live = () => ended === null;
  const fail = (next: TerminalFailure, cause?: unknown) => {
    failure ??= new TerminalSessionError(next, cause);
    reject(failure);
  };
  const openTimer =
    options.openLimitMs === undefined
      ? undefined
      : setTimeout(
          () => fail({ kind: 'openTimeout', limitMs: options.openLimitMs ?? 0 }),
          options.openLimitMs,
        );
  const deleteOnServer = (name: string) => {
    deleteTerminal({ connection, terminal_id: name }).catch((error: unknown) => {
      console.warn(`Deleting the ${options.label} terminal ${name} failed: ${reasonOf(error)}`);
    });
  };
  const release = (attached: AttachedTerminal) => {
    attached.close().catch(() => undefined);
    if (ended === 'disposed') deleteOnServer(attached.name);
  };
  const end = (how: 'detached' | 'disposed') => {
    if (!live()) return;
    ended = how;
    clearTimeout(openTimer);
    fail({ kind: 'disposed' });
    // A terminal still being created is released as soon as it exists.
    if (terminal !== null) release(terminal);
  };

  const send = async (text: string) => {
    if (failure !== null) throw failure;
    if (socket === null) throw new TerminalSessionError({ kind: 'send', reason: 'not open yet' });
    try {
      await socket.send(stdinFrame(text));
    } catch (error) {
      throw new TerminalSessionError({ kind: 'send', reason: reasonOf(error) }, error);
    }
  };

  const created = getTerminal(
    connection,
    {
      onopen: (opened) => {
        if (!live() || failure !== null) return;
        clearTimeout(openTimer);
        socket = opened;
        Promise.all([created, send(terminalPreamble(options.idleLogoutSeconds))]).then(
          ([attached]) => resolve(attached.name),
          (error: unknown) => {
            if (error instanceof TerminalSessionError) fail(error.failure, error.cause);
          },
        );
      },
      onmessage: ({ data }) => {
        if (live()) options.onFrame?.(data);
      },
      onerror: (message) => {
        if (!live()) return;
        fail({ kind: 'socket', message });
        options.onError?.(message);
      },
      onclose: (code, reason) => {
        if (!live()) return;
        fail({ kind: 'closed', code, reason });
        options.onClose?.(code, reason);
      },
    },
    options.terminalName,
  );
  created.then(
    (attached) => {
      terminal = attached;
      if (!live()) release(attached);
    },
    (error: unknown) => {
      if (live()) fail({ kind: 'create', reason: reasonOf(error) }, error);
    },
  );

  return {
    ready,
    type: send,
    detach: () => end('detached'),
    dispose: () => end('disposed'),
  };
}
