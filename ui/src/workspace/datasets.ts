// The datasets the training form can offer: "datasets" on the server holds one folder per vision
// task, and each of those one folder per dataset in the toolkit's layout.

import type { ContentsEntry } from './contentsEntry';
import type { ServerConnection } from './connection';
import { getContents } from './jupyterClient';
import { visionTaskLabels } from '../shared/vocabulary';

export const DATASETS_FOLDER = 'datasets';

/** What a dataset folder must hold for the toolkit to train on it. */
const datasetParts = ['id_mapping.json', 'labels', 'images'] as const;

/** Dataset folder names by vision task label, in the order the server lists the task folders. */
export type DatasetData = Record<string, string[]>;

function children(entry: ContentsEntry): ContentsEntry[] | null {
  return Array.isArray(entry.content) && entry.content.length > 0 ? entry.content : null;
}

async function isUsableDataset(
  connection: ServerConnection,
  entry: ContentsEntry,
): Promise<boolean> {
  const listing = children(await getContents({ connection, path: entry.path }));
  if (listing === null) return false;
  const names = new Set(listing.map((child) => child.name));
  return datasetParts.every((part) => names.has(part));
}

async function taskDatasets(
  connection: ServerConnection,
  taskFolder: ContentsEntry,
): Promise<string[]> {
  const entries = children(await getContents({ connection, path: taskFolder.path }));
  if (entries === null) return [];
  // One unreadable dataset must not hide the others.
  const usable = await Promise.allSettled(
    entries.map((entry) => isUsableDataset(connection, entry)),
  );
  return entries.flatMap((entry, index) => {
    const check = usable[index];
    return check.status === 'fulfilled' && check.value ? [entry.name] : [];
  });
}

/**
 * The datasets listing; null without a server (`connection` null) or without anything in
 * "datasets". Fails when "datasets" cannot be read; a task folder that cannot be read is left out
 * of the result.
 */
export async function getDatasetData(
  connection: ServerConnection | null,
): Promise<DatasetData | null> {
  if (connection === null) return null;
  const folders = children(await getContents({ connection, path: DATASETS_FOLDER }));
  if (folders === null) return null;

  const labels: readonly string[] = Object.values(visionTaskLabels);
  const taskFolders = folders.filter(
    (folder) => folder.type === 'directory' && labels.includes(folder.name),
  );
  const listings = await Promise.allSettled(
    taskFolders.map((folder) => taskDatasets(connection, folder)),
  );
  const result: DatasetData = {};
  taskFolders.forEach((folder, index) => {
    const listing = listings[index];
    if (listing.status === 'fulfilled') result[folder.name] = listing.value;
    else console.error(`Reading the datasets of ${folder.name} failed: ${String(listing.reason)}`);
  });
  return result;
}
