// The output folders a Run will write, checked before it starts: the toolkit refuses a folder that
// already holds results, and a run refused that way has typed its script for nothing (and, in a
// script that loops over several outputs, takes the ones after it down too).

import type { ServerConnection } from '../../workspace/connection';
import { getContents } from '../../workspace/jupyterClient';
import { JupyterError } from '../../workspace/jupyterError';
import { reasonOf } from '../../bridge/errors';

/** A Run that its page refuses before anything is typed; the frame shows `message`. */
export class RunRefusal extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RunRefusal';
  }
}

/** The contents path of a folder the toolkit names from the server's root ("/root/proj/…"). */
export function contentsPathOf(serverPath: string): string {
  return serverPath.split('/').slice(2).join('/');
}

/** The last part of a "/"-separated path. */
export function folderName(path: string): string {
  return path.split('/').at(-1) ?? path;
}

/**
 * Which of `folders` (contents paths) exist on the server, in the order given. Refuses the Run,
 * saying why, when the server cannot tell: a run started blind may fail the same way.
 */
export async function existingFolders(
  connection: ServerConnection,
  folders: readonly string[],
): Promise<string[]> {
  const found = await Promise.all(
    folders.map(async (path) => {
      try {
        await getContents({ connection, path });
        return true;
      } catch (error) {
        if (error instanceof JupyterError && error.status === 404) return false;
        throw new RunRefusal(
          `The output folders could not be checked, so nothing was run: ${reasonOf(error)}`,
        );
      }
    }),
  );
  return folders.filter((_, at) => found[at]);
}

/** The text that refuses a Run whose output folders exist; `wayOut` says what the user can do. */
export function takenFoldersText(taken: readonly string[], wayOut: string): string {
  const names = taken.map(folderName).join(', ');
  return taken.length === 1
    ? `The output folder ${names} exists already, and the toolkit does not write over results. Nothing was run. ${wayOut}`
    : `The output folders ${names} exist already, and the toolkit does not write over results. Nothing was run. ${wayOut}`;
}

/** `base` when it is free, else the first of `base_2`, `base_3`, … that no entry of `taken` holds. */
export function nextFreeName(base: string, taken: ReadonlySet<string>): string {
  if (!taken.has(base)) return base;
  let count = 2;
  while (taken.has(`${base}_${count}`)) count += 1;
  return `${base}_${count}`;
}
