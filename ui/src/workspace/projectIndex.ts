// The project as the views see it: the tree the project query fetched, with the reading that
// derives the model tree, the selection records and the task states from it. Made by the query's
// `select`, so that every view reads the server's answer from the query cache and none keeps a
// copy of it.

import type { ContentsEntry } from './contentsEntry';
import { findModelFolder, type SelectedModelInfo, selectModel } from './selection';
import type { TreeReading } from './treeReading';
import { buildVisualizeData, type VisualizeData } from './visualizeData';

export interface ProjectIndex {
  /** The fetched tree; null before the first answer, without a project, or for a file. */
  readonly tree: readonly ContentsEntry[] | null;
  readonly reading: TreeReading;
}

export function indexProject(
  tree: readonly ContentsEntry[] | null | undefined,
  reading: TreeReading,
): ProjectIndex {
  return { tree: tree ?? null, reading };
}

/**
 * `displayPath` when it names a model folder of the tree, else null: a selection whose model left
 * the project is no selection, also when its results cannot be read (an unreadable model stays
 * selected and is not taken for an empty project).
 */
export function modelPathIn(index: ProjectIndex, displayPath: string | null): string | null {
  if (displayPath === null || index.tree === null) return null;
  return findModelFolder(index.tree, displayPath, index.reading) ? displayPath : null;
}

/** Why the project fetch could not read the model folder at `displayPath`, if it could not. */
export function unreadableReasonIn(index: ProjectIndex, displayPath: string): string | undefined {
  if (index.tree === null) return undefined;
  return findModelFolder(index.tree, displayPath, index.reading)?.modelFolder.unreadable;
}

const nothingSelected: SelectedModelInfo = {};

/** The record of the model at `displayPath`; empty when it is not in the tree. */
export function selectionIn(index: ProjectIndex, displayPath: string | null): SelectedModelInfo {
  if (displayPath === null || index.tree === null) return nothingSelected;
  return selectModel(index.tree, displayPath, index.reading);
}

export interface SelectedModel {
  /** The display path of the selected model folder; null for none. */
  path: string | null;
  /** Its record; empty for none. */
  selection: SelectedModelInfo;
}

/** The model selected by `storedPath` (the user's choice), as far as the tree still holds it. */
export function selectedModelIn(index: ProjectIndex, storedPath: string | null): SelectedModel {
  const path = modelPathIn(index, storedPath);
  return { path, selection: selectionIn(index, path) };
}

/** The visualization record of the model at `displayPath`. */
export function visualizeDataIn(index: ProjectIndex, displayPath: string | null): VisualizeData {
  return buildVisualizeData(index.tree, selectionIn(index, displayPath), index.reading);
}
