// Delivers a task script to the server: a session of its own, the script typed as one message
// behind the history-off preamble and followed by the line that reports its end, and its output
// watched for the task's success marker. The script goes on running on the server whatever
// becomes of the window.

import type { ServerConnection } from '../../workspace/connection';
import type { AttachedTerminal } from '../../workspace/terminalChannel';
import {
  openTerminalSession,
  stdoutOf,
  type TerminalFailure,
  terminalPreamble,
  TerminalSessionError,
} from '../../workspace/terminalSession';
import { MarkerWatch } from '../../workspace/terminalOutput';
import { RUN_END_COMMAND } from './runOutput';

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
  /** Runs for every time the marker appears in the output, cut between frames or not. */
  onSuccess: () => void;
  /** The text of every output frame from the moment the script is typed, in arrival order. */
  onOutput?: (frame: string) => void;
  /**
   * The socket failed or closed once the script had been typed, with why in words; runs once.
   * The run's output stops here, whether or not the script runs on.
   */
  onLost?: (why: string) => void;
  openLimitMs?: number;
}

function closeText(code: number, reason: string): string {
  return `code ${code}${reason ? `: ${reason}` : ''}`;
}

function runFailureText(failure: TerminalFailure): string {
  switch (failure.kind) {
    case 'create':
      return `A server terminal could not be created: ${failure.reason}`;
    case 'socket':
      return `The server terminal's connection failed: ${failure.message}`;
    case 'closed':
      return `The server terminal closed before the script was typed (${closeText(failure.code, failure.reason)}).`;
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
 * From the script on, the socket's end is reported to `onLost` instead.
 */
export async function runInTerminal({
  connection,
  text,
  successMarker,
  onSuccess,
  onOutput,
  onLost,
  openLimitMs = SOCKET_OPEN_LIMIT_MS,
}: TerminalRun): Promise<AttachedTerminal> {
  // Set once the script is being typed; from then on the socket's end is the run's concern.
  let typing = false;
  let lost: string | null = null;
  let typed = false;
  const lose = (why: string) => {
    if (!typing || lost !== null) return;
    lost = why;
    // A loss while the script was still being sent is told once the send has settled.
    if (typed) onLost?.(why);
  };
  const markers = new MarkerWatch([successMarker]);
  const session = openTerminalSession(connection, {
    label: 'task',
    openLimitMs,
    onFrame: (frame) => {
      const text = stdoutOf(frame);
      // The marker first: a frame that also holds the end report belongs to a run that made it.
      markers.hear(text).forEach(() => onSuccess());
      if (typing) onOutput?.(text);
    },
    onError: (message) => lose(`the connection to its terminal failed (${message})`),
    onClose: (code, reason) =>
      lose(`the connection to its terminal closed (${closeText(code, reason)})`),
  });
  try {
    const name = await session.ready;
    typing = true;
    await session.type(text);
    typed = true;
    if (lost !== null) {
      onLost?.(lost);
    } else {
      // Failing to type the end report costs only the early failure notice, not the run.
      session.type(RUN_END_COMMAND).catch(() => undefined);
    }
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
