// Delivers a task script to the server: a new terminal, its history turned off, the script typed
// as one message, and its output watched for the task's success marker. The script goes on
// running on the server whatever becomes of the window.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../../workspace/connection';
import { type AttachedTerminal, getTerminal, stdinFrame } from '../../workspace/terminalChannel';

/** How long a new terminal's socket may take to open before the run counts as failed. */
export const SOCKET_OPEN_LIMIT_MS = 15_000;

/**
 * Typed before the script: the shell then writes no history file when it ends, so the account
 * password in the script is not kept on the server's disk.
 */
export const HISTORY_OFF = 'unset HISTFILE\n';

export class TerminalRunError extends Error {
  constructor(message: string, cause?: unknown) {
    super(message, { cause });
    this.name = 'TerminalRunError';
  }
}

export interface TerminalRun {
  connection: ServerConnection;
  /** The text to type: the script inside its here-document. */
  text: string;
  successMarker: string;
  /** Runs for every output frame that carries the marker. */
  onSuccess: () => void;
  openLimitMs?: number;
}

/**
 * Resolves with the terminal once the script has been typed. Rejects, with a message for the
 * user, when the terminal cannot be created, or its socket fails, closes or does not open in time
 * before the script was typed; nothing has run on the server then.
 */
export async function runInTerminal({
  connection,
  text,
  successMarker,
  onSuccess,
  openLimitMs = SOCKET_OPEN_LIMIT_MS,
}: TerminalRun): Promise<AttachedTerminal> {
  let sent = false;
  let settle: { resolve: () => void; reject: (error: Error) => void } | null = null;
  const typed = new Promise<void>((resolve, reject) => {
    settle = { resolve, reject };
  });
  const fail = (message: string, cause?: unknown) => {
    if (!sent) settle?.reject(new TerminalRunError(message, cause));
  };

  let terminal: AttachedTerminal;
  try {
    terminal = await getTerminal(connection, {
      onopen: (socket) => {
        void (async () => {
          try {
            await socket.send(stdinFrame(HISTORY_OFF));
            await socket.send(stdinFrame(text));
            sent = true;
            settle?.resolve();
          } catch (error) {
            fail(`The script could not be typed into the server terminal: ${reasonOf(error)}`);
          }
        })();
      },
      onmessage: ({ data }) => {
        if (data.includes(successMarker)) onSuccess();
      },
      onerror: (message) => fail(`The server terminal's connection failed: ${message}`),
      onclose: (code, reason) =>
        fail(
          `The server terminal closed before the script was typed (code ${code}${reason ? `: ${reason}` : ''}).`,
        ),
    });
  } catch (error) {
    throw new TerminalRunError(`A server terminal could not be created: ${reasonOf(error)}`, error);
  }

  const timer = setTimeout(() => {
    fail(`The server terminal did not open within ${openLimitMs / 1000} s.`);
  }, openLimitMs);
  try {
    await typed;
  } catch (error) {
    await terminal.close().catch(() => undefined);
    throw error;
  } finally {
    clearTimeout(timer);
  }
  return terminal;
}
