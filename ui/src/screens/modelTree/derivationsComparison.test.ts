// The indexed, memoised derivations against the earlier straightforward ones on random projects:
// the same model tree, automatic selection, summaries and selection records, on a first listing, on
// the same listing again, and on a listing in which a poll replaced a few files.

import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { readResultRecord, readResultStatus } from '../../workspace/folderReading';
import { modelFolderSummary } from '../../workspace/modelSummary';
import {
  collectExperiments,
  findCompressionSiblings,
  findModelFolder,
  selectModel,
} from '../../workspace/selection';
import {
  referenceAutomaticSelection,
  referenceBuildModelTree,
  referenceCollectExperiments,
  referenceFindCompressionSiblings,
  referenceFindModelFolder,
  referenceModelFolderSummary,
  referenceSelectModel,
} from '../../workspace/testing/referenceDerivations';
import { generator, type Random, randomProject } from '../../workspace/testing/randomProject';
import { automaticSelection, buildModelTree } from './modelTreeData';
import { TreeReading } from '../../workspace/treeReading';

const reading = new TreeReading();

function foldersOf(entry: ContentsEntry): ContentsEntry[] {
  return Array.isArray(entry.content) ? entry.content : [];
}

/** Every display path worth selecting: each model folder listed, the drawn ones and odd ones. */
function pathsOf(contents: ContentsEntry[], drawn: string[]): string[] {
  const listed = contents.flatMap((kind) => foldersOf(kind).map((folder) => folder.path));
  return [...new Set([...listed, ...drawn, 'p', '', 'p/Trained models/m0/extra', 'q/x/y'])];
}

function expectSameDerivations(contents: ContentsEntry[], drawn: string[]): void {
  expect(buildModelTree(contents, reading)).toStrictEqual(referenceBuildModelTree(contents));
  expect(automaticSelection(contents)).toBe(referenceAutomaticSelection(contents));
  for (const path of pathsOf(contents, drawn)) {
    expect(selectModel(contents, path, reading), path).toStrictEqual(
      referenceSelectModel(contents, path),
    );
    const found = findModelFolder(contents, path);
    const expected = referenceFindModelFolder(contents, path);
    expect(found?.kindFolder).toBe(expected?.kindFolder);
    expect(found?.modelFolder).toBe(expected?.modelFolder);
  }
  for (const kind of contents) {
    for (const folder of foldersOf(kind)) {
      expect(modelFolderSummary(folder, reading)).toStrictEqual(
        referenceModelFolderSummary(folder),
      );
      expect(collectExperiments(folder, reading)).toStrictEqual(
        referenceCollectExperiments(folder),
      );
    }
    // Every listed path was selected above; these add sources no record may name.
    const [first] = foldersOf(kind);
    for (const source of ['/root/p/Trained models/m0/model.pt', 'x', '']) {
      if (!first) break;
      expect(findCompressionSiblings(kind, first, source, reading)).toStrictEqual(
        referenceFindCompressionSiblings(kind, first, source),
      );
    }
  }
}

const replacements = [
  '{"task_type": "train", "status": "completed"}',
  '{"task_type": "compress", "status": "error", "input_model_path": "x"}',
  '[{"status": "completed"}]',
  '{"status": "in_progress"',
  '',
];

/**
 * The listing a poll gives after a few files changed: the query cache keeps every unchanged part
 * as the same object and gives new objects to the changed files and the folders above them.
 */
function pollWithChanges(random: Random, entries: ContentsEntry[]): ContentsEntry[] {
  return entries.map((entry) => {
    if (Array.isArray(entry.content)) {
      const content = pollWithChanges(random, entry.content);
      const changed = content.some((child, i) => child !== (entry.content as ContentsEntry[])[i]);
      return changed ? { ...entry, content } : entry;
    }
    if (typeof entry.content === 'string' && random.next() < 0.1) {
      return { ...entry, content: random.pick(replacements) };
    }
    return entry;
  });
}

describe('derivations compared with the earlier implementation', () => {
  // Generous guard: the earlier implementation rescans the listing for every selection.
  it.each(Array.from({ length: 16 }, (_, i) => i + 1))('seed %i', { timeout: 60_000 }, (seed) => {
    const random = generator(seed);
    for (let round = 0; round < 3; round += 1) {
      const { contents, modelPaths } = randomProject(random, true);
      expectSameDerivations(contents, modelPaths);
      // Asked again of the same listing: answered from what was kept, still the same.
      expectSameDerivations(contents, modelPaths);
      const polled = pollWithChanges(random, contents);
      expectSameDerivations(polled, modelPaths);
    }
  });

  it('answers an unchanged listing with the records it made before', () => {
    const { contents } = randomProject(generator(7), true);
    const path = contents.flatMap(foldersOf)[0]?.path ?? '';
    expect(buildModelTree(contents, reading)).toBe(buildModelTree(contents, reading));
    expect(selectModel(contents, path, reading)).toBe(selectModel(contents, path, reading));
  });

  it('reads a file again when its entry is given new text', () => {
    const file: ContentsEntry = {
      name: 'metadata.json',
      path: 'p/Trained models/a/metadata.json',
      type: 'file',
      content: '{"task_type": "train", "status": "in_progress"}',
    };
    expect(readResultRecord([file], reading)?.status).toBe('in_progress');
    file.content = '{"task_type": "train", "status": "completed"}';
    expect(readResultRecord([file], reading)?.status).toBe('completed');
    expect(readResultStatus([file], reading)).toBe('completed');
  });
});
