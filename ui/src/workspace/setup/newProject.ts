// Creating a project folder on the server: the folder, its two kind folders and the marker by which
// the project list recognises a project.

import type { ServerConnection } from '../connection';
import { type EntryModel, getContents, putContents } from '../jupyterClient';
import { useSettingsStore } from '../settingsStore';
import { COMPRESSED_MODELS, METADATA_FILE, TRAINED_MODELS } from '../../shared/vocabulary';
import { logFailure } from '../../bridge/errors';

export const PROJECT_MARKER_CONTENT = JSON.stringify({ isProjectFolder: true });

/** What goes into a new project once its folder exists. */
export function projectEntries(name: string): { path: string; model: EntryModel }[] {
  return [
    { path: `${name}/${TRAINED_MODELS}`, model: { type: 'directory' } },
    { path: `${name}/${COMPRESSED_MODELS}`, model: { type: 'directory' } },
    {
      path: `${name}/${METADATA_FILE}`,
      model: { type: 'file', format: 'text', content: PROJECT_MARKER_CONTENT },
    },
  ];
}

export type ProjectCreation =
  /** The server's root folder could not be read, so nothing was tried. */
  | 'unchecked'
  /** A folder of that name is already at the root, project or not. */
  | 'duplicate'
  /** The project folder itself could not be created. */
  | 'failed'
  | 'created';

async function hasRootFolder(connection: ServerConnection, name: string): Promise<boolean> {
  const root = await getContents({ connection });
  const entries = Array.isArray(root.content) ? root.content : [];
  return entries.some((entry) => entry.type === 'directory' && entry.name === name);
}

/**
 * Creates the project `name` at the server's root and makes it the saved project. Once the folder
 * exists the project is saved even when a kind folder or the marker could not be written: the
 * folder is the user's, and the project list check decides later whether it counts as a project.
 */
export async function createProject(
  connection: ServerConnection,
  name: string,
): Promise<ProjectCreation> {
  try {
    if (await hasRootFolder(connection, name)) return 'duplicate';
  } catch (error) {
    logFailure('Reading the server root folder failed')(error);
    return 'unchecked';
  }
  try {
    await putContents({ connection, path: name, model: { type: 'directory' } });
  } catch (error) {
    logFailure(`Creating the project folder ${name} failed`)(error);
    return 'failed';
  }
  const writes = await Promise.allSettled(
    projectEntries(name).map((entry) => putContents({ connection, ...entry })),
  );
  for (const write of writes) {
    if (write.status === 'rejected') logFailure(`Filling the project ${name} failed`)(write.reason);
  }
  try {
    await useSettingsStore.getState().saveConfigInfo({ projectPath: name });
  } catch (error) {
    logFailure(`Saving ${name} as the current project failed`)(error);
  }
  return 'created';
}
