// Delivers a task script to the server: a session of its own, the script typed as one message
// behind the history-off preamble, and its output watched for the task's success marker. The
// script goes on running on the server whatever becomes of the window.

import type { ServerConnection } from '../../workspace/connection';
import type { AttachedTerminal } from '../../workspace/terminalChannel';
import {
  openTerminalSession,
  type TerminalFailure,
  terminalPreamble,
  TerminalSessionError,
} from '../../workspace/terminalSession';

/**
 * Typed before the script: the shell then writes no history file when it ends, so the account
 * password in the script is not kept on the server's disk.
 */
export const HISTORY_OFF = terminalPreamble();

/** How long a new terminal's socket may take to open before the run counts as failed. */
export const SOCKET_OPEN_LIMIT_MS = 15_000;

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

function runFailureText(failure: TerminalFailure): string {
  switch (failure.kind) {
    case 'create':
      return `A server terminal could not be created: ${failure.reason}`;
    case 'socket':
      return `The server terminal's connection failed: ${failure.message}`;
    case 'closed':
      return `The server terminal closed before the script was typed (code ${failure.code}${failure.reason ? `: ${failure.reason}` : ''}).`;
    case 'openTimeout':
      return `The server terminal did not open within ${failure.limitMs / 1000} s.`;
    case 'send':
      return `The script could not be typed into the server terminal: ${failure.reason}`;
    case 'disposed':
      return 'The run was ended before its script was typed.';
  }
}

/**
 * Resolves with the terminal once the script has been typed. Rejects, with a message for the
 * user, when the terminal cannot be created, or its socket fails, closes or does not open in time
 * before the script was typed; nothing has run on the server then, and the terminal is deleted.
 */
export async function runInTerminal({
  connection,
  text,
  successMarker,
  onSuccess,
  openLimitMs = SOCKET_OPEN_LIMIT_MS,
}: TerminalRun): Promise<AttachedTerminal> {
  const session = openTerminalSession(connection, {
    label: 'task',
    openLimitMs,
    onFrame: (frame) => {
      if (frame.includes(successMarker)) onSuccess();
    },
  });
  try {
    const name = await session.ready;
    await session.type(text);
    return {
      name,
      close: () => {
        session.detach();
        return Promise.resolve();
      },
    };
  } catch (error) {
    session.dispose();
    if (!(error instanceof TerminalSessionError)) throw error;
    throw new TerminalRunError(runFailureText(error.failure), error);
  }
}
