// The version of the Halyard Python package installed on the server, asked for through a server
// terminal of its own. That terminal is deleted as soon as the version has been read, or when the
// asker goes away; and its shell logs itself out after a minute at the prompt, so that not even a
// window closed mid-question leaves a shell on the user's server for the day.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../../workspace/connection';
import { deleteTerminal } from '../../workspace/jupyterClient';
import {
  type AttachedTerminal,
  extractObject,
  getTerminal,
  stdinFrame,
} from '../../workspace/terminalChannel';

/** Seconds the version terminal's shell waits at its prompt before it logs out. */
export const VERSION_SHELL_TIMEOUT_S = 60;

/**
 * Runs "pip show halyard", keeps its "Version" line and prints it as `{"Version": "…"}`. The quotes
 * are written as \042 so that the echo of this line is no JSON object: only the printed line is.
 * History is off, as for every terminal the app types into.
 */
export const VERSION_COMMAND =
  `unset HISTFILE; TMOUT=${VERSION_SHELL_TIMEOUT_S}; ` +
  `pip show halyard 2>/dev/null | grep Version | ` +
  `awk '{printf "{\\042Version\\042: \\042%s\\042}\\n", $2}'\n`;

/** The version in one received frame; undefined for anything else (echo, prompts, noise). */
export function readVersion(frame: string): string | undefined {
  const version = extractObject(frame)?.Version;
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
  let finished = false;
  let terminal: AttachedTerminal | null = null;
  let removed = false;

  const remove = () => {
    if (terminal === null || removed) return;
    removed = true;
    const { name, close } = terminal;
    close().catch(() => undefined);
    deleteTerminal({ connection, terminal_id: name }).catch((error: unknown) => {
      console.warn(`Deleting the version terminal ${name} failed: ${reasonOf(error)}`);
    });
  };
  const finish = () => {
    finished = true;
    remove();
  };

  getTerminal(connection, {
    onopen: (socket) => {
      if (finished) return;
      socket.send(stdinFrame(VERSION_COMMAND)).catch((error: unknown) => {
        console.warn(`The version command could not be typed: ${reasonOf(error)}`);
        finish();
      });
    },
    onmessage: ({ data }) => {
      if (finished) return;
      const version = readVersion(data);
      if (version === undefined) return;
      onVersion(version);
      finish();
    },
  }).then(
    (attached) => {
      terminal = attached;
      if (finished) remove();
    },
    (error: unknown) => {
      // No version line then; the page says nothing about it.
      console.warn(`No terminal for the package version: ${reasonOf(error)}`);
    },
  );

  return { stop: finish };
}
