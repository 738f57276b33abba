// The version of the Halyard Python package installed on the server, asked for through a server
// terminal of its own. That terminal is deleted as soon as the version has been read, or when the
// asker goes away; and its shell logs itself out after a minute at the prompt, so that not even a
// window closed mid-question leaves a shell on the user's server for the day.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../../workspace/connection';
import { objectInText } from '../../workspace/terminalChannel';
import { LineAssembler } from '../../workspace/terminalOutput';
import {
  openTerminalSession,
  stdoutOf,
  TerminalSessionError,
} from '../../workspace/terminalSession';

/** Seconds the version terminal's shell waits at its prompt before it logs out. */
export const VERSION_SHELL_TIMEOUT_S = 60;

/**
 * Runs "pip show halyard", keeps its "Version" line and prints it as `{"Version": "…"}`. The quotes
 * are written as \042 so that the echo of this line is no JSON object: only the printed line is.
 */
export const VERSION_COMMAND =
  `pip show halyard 2>/dev/null | grep Version | ` +
  `awk '{printf "{\\042Version\\042: \\042%s\\042}\\n", $2}'\n`;

/** The longest output line read; the version line is a few dozen characters. */
const LINE_LIMIT = 1024;

/** The version in one line of output; undefined for anything else (echo, prompts, noise). */
export function readVersion(line: string): string | undefined {
  const version = objectInText(line)?.Version;
  return typeof version === 'string' && version !== '' ? version : undefined;
}

export interface VersionQuery {
  /** Ends the query and deletes its terminal; a version that comes later is not reported. */
  stop: () => void;
}

/** Asks the server for the package version; `onVersion` hears it once, if it ever comes. */
export function startVersionQuery(
  connection: ServerConnection,
  onVersion: (version: string) => void,
): VersionQuery {
  // The version line may come cut across frames, or in one frame with the echo before it.
  const lines = new LineAssembler(LINE_LIMIT);
  const session = openTerminalSession(connection, {
    label: 'version',
    idleLogoutSeconds: VERSION_SHELL_TIMEOUT_S,
    onFrame: (frame) => {
      const version = lines.push(stdoutOf(frame)).map(readVersion).find(Boolean);
      if (version === undefined) return;
      onVersion(version);
      session.dispose();
    },
  });
  session.ready
    .then(() => session.type(VERSION_COMMAND))
    .catch((error: unknown) => {
      // No version line then; the page says nothing about it.
      if (error instanceof TerminalSessionError && error.failure.kind === 'disposed') return;
      console.warn(`No package version from the server: ${reasonOf(error)}`);
      session.dispose();
    });
  return { stop: session.dispose };
}
