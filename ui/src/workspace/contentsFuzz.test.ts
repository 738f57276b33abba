// Random project trees, from fixed seeds, through every derivation: result files written by another
// program must never stop the interface, and the derived records keep their promises.

import { describe, expect, it } from 'vitest';
import { accuracyText } from './accuracyText';
import { newestOf, sortNewestFirst } from './folderReading';
import { modelFolderSummary, summarizeModelFolder } from './modelSummary';
import { selectModel } from './selection';
import { buildVisualizeData } from './visualizeData';
import { generator, randomCreated, randomProject } from './testing/randomProject';
import { TreeReading } from './treeReading';

const reading = new TreeReading();

function expectNewestFirst(records: { created?: unknown }[]): void {
  const times = records.map((record) =>
    typeof record.created === 'string' ? Date.parse(record.created) : Number.NaN,
  );
  const firstUndated = times.findIndex(Number.isNaN);
  const dated = firstUndated < 0 ? times : times.slice(0, firstUndated);
  expect(times.slice(dated.length).every(Number.isNaN)).toBe(true);
  dated.forEach((time, i) => i === 0 || expect(time).toBeLessThanOrEqual(dated[i - 1]));
}

describe('derivations over random project trees', () => {
  it.each(Array.from({ length: 20 }, (_, i) => i + 1))('seed %i', (seed) => {
    const random = generator(seed);
    for (let round = 0; round < 10; round += 1) {
      const { contents, modelPaths } = randomProject(random);
      for (const kind of contents) {
        for (const folder of Array.isArray(kind.content) ? kind.content : []) {
          expect(modelFolderSummary(folder, reading)).toMatchObject(
            summarizeModelFolder(folder.content, reading),
          );
        }
      }
      for (const path of [...modelPaths, 'p', '', 'p/Trained models/m0/extra']) {
        const selection = selectModel(contents, path, reading);
        if (selection.modelInfo) expect(selection.modelInfo.paths.display_path).toBe(path);
        if (selection.convertInfo) {
          expect(selection.convertInfo.length).toBeGreaterThan(0);
          expectNewestFirst(selection.convertInfo);
        }
        expectNewestFirst(selection.benchmarkInfo ?? []);
        expect(accuracyText(selection.modelInfo?.training_result)).toMatch(/^(N\/A|-?\d+\.\d\d%)$/);

        const data = buildVisualizeData(contents, selection, reading);
        // The record travels to another window as JSON, so it must survive the trip unchanged.
        expect(JSON.parse(JSON.stringify(data))).toEqual(data);
        for (const entry of data.compressVisualData ?? []) {
          for (const bars of Object.values(entry.data)) {
            bars.forEach((bar, i) => {
              expect(Number.isFinite(Number(bar.value))).toBe(true);
              if (i > 0) expect(bar.id).not.toBe('Original');
            });
          }
        }
        for (const series of data.trainVisualData?.lossData ?? []) {
          series.data.forEach((point) => expect(Number.isFinite(point.y)).toBe(true));
        }
      }
    }
  });

  it('keeps every record when sorting newest first', () => {
    const random = generator(99);
    const records = Array.from({ length: 200 }, (_, id) => ({
      id,
      created: randomCreated(random),
    }));
    const sorted = sortNewestFirst(records);
    expect(sorted.map((record) => record.id).sort((a, b) => a - b)).toEqual(
      records.map((record) => record.id),
    );
    expectNewestFirst(sorted);
  });

  it('finds as newest the record that sorts first', () => {
    const random = generator(7);
    for (let run = 0; run < 500; run += 1) {
      // Few minutes and few records, so that ties and undated records are common.
      const records = Array.from({ length: random.int(6) }, (_, id) => ({
        id,
        created: randomCreated(random),
      }));
      expect(newestOf(records)?.id).toBe(sortNewestFirst(records)[0]?.id);
    }
  });
});
