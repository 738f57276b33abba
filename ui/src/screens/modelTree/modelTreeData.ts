// The model tree's picture of a project: one group per model-folder kind, each model folder with
// its status and the state of its latest conversion and benchmark.

import type { ContentsEntry } from '../../workspace/contentsEntry';
import { childrenOf, sortNewestFirst } from '../../workspace/folderReading';
import { modelFolderSummary } from '../../workspace/modelSummary';
import { memo, type TreeReading } from '../../workspace/treeReading';
import {
  COMPRESSED_MODELS,
  MODEL_FOLDER_KINDS,
  TRAINED_MODELS,
  TRAINER_MODELS,
} from '../../shared/vocabulary';

export interface ModelNode {
  /** The display path: project, kind folder and model folder. */
  path: string;
  name: string;
  type: 'model';
  status?: string;
  convertStatus: string | null;
  benchmarkStatus: string | null;
  created?: string | null;
}

export interface GroupNode {
  path: string;
  name: string;
  type: 'directory';
  children: ModelNode[];
}

// Kinds without a key are rarer, older layouts; they come first, in the server's order.
const groupOrder: Partial<Record<string, number>> = {
  [TRAINED_MODELS]: 0,
  [COMPRESSED_MODELS]: 1,
};

function orderKey(group: ContentsEntry): number {
  return groupOrder[group.name] ?? -1;
}

function isFolder(entry: ContentsEntry): boolean {
  return entry.type === 'directory';
}

function modelFolders(group: ContentsEntry): ContentsEntry[] {
  return (childrenOf(group) ?? []).filter(isFolder);
}

function modelNode(folder: ContentsEntry, reading: TreeReading): ModelNode {
  const summary = modelFolderSummary(folder, reading);
  return { path: folder.path, name: folder.name, type: 'model', ...summary };
}

function isGroup(entry: ContentsEntry): boolean {
  return entry.type === 'directory' && MODEL_FOLDER_KINDS.includes(entry.name);
}

// One tree per fetched listing: an unchanged poll hands back the same listing and so the same tree.
// Within a new listing, model folders the poll left as they were keep their summaries.
const trees = memo<readonly ContentsEntry[], GroupNode[]>('model tree');

/** The groups and their model nodes; the same array for the same listing, not to be changed. */
export function buildModelTree(
  contents: readonly ContentsEntry[] | null,
  reading: TreeReading,
): GroupNode[] {
  if (contents === null) return [];
  return reading.remember(trees, contents, () =>
    // Array sort is stable, so groups of equal key keep the listing order.
    contents
      .filter(isGroup)
      .sort((a, b) => orderKey(a) - orderKey(b))
      .map((group): GroupNode => ({
        path: group.path,
        name: group.name,
        type: 'directory',
        children: sortNewestFirst(modelFolders(group).map((folder) => modelNode(folder, reading))),
      })),
  );
}

/**
 * The model to select when nothing is: the first trained model as the server lists them (not the
 * newest), else the first model of the second trained-model kind, else none.
 */
export function automaticSelection(contents: readonly ContentsEntry[] | null): string | undefined {
  for (const kind of [TRAINED_MODELS, TRAINER_MODELS]) {
    const group = contents?.find((entry) => entry.name === kind && entry.type === 'directory');
    const first = childrenOf(group)?.find(isFolder);
    if (first) return first.path;
  }
  return undefined;
}
