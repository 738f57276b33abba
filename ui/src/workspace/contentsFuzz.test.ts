// Random project trees, from fixed seeds, through every derivation: result files written by another
// program must never stop the interface, and the derived records keep their promises.

import { describe, expect, it } from 'vitest';
import { accuracyText } from './accuracyText';
import type { ContentsEntry } from './contentsEntry';
import { sortNewestFirst } from './folderReading';
import { modelFolderSummary, summarizeModelFolder } from './modelSummary';
import { selectModel } from './selection';
import { buildVisualizeData } from './visualizeData';

function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (limit: number) => Math.floor(next() * limit);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)];
  return { next, int, pick };
}

type Random = ReturnType<typeof generator>;

const fields = ['status', 'results', 'mean', 'latency', 'train_losses', '1', '10', 'acc'];
const words = ['train', 'compress', 'completed', 'in_progress', 'error', 'stopped', 'acc', '1', ''];
const kinds = ['Trained models', 'Compressed models', 'Trainer models', 'Converted', 'datasets'];

function randomJson(random: Random, depth: number): unknown {
  switch (random.int(depth > 2 ? 4 : 6)) {
    case 0:
      return null;
    case 1:
      return random.pick([0, 1, -2.5, 0.3, 1e21, 12]);
    case 2:
      return random.pick(words);
    case 3:
      return random.next() < 0.5;
    case 4:
      return Array.from({ length: random.int(4) }, () => randomJson(random, depth + 1));
    default: {
      const record: Record<string, unknown> = {};
      for (let i = random.int(4); i > 0; i -= 1) {
        record[random.pick(fields)] = randomJson(random, depth + 1);
      }
      return record;
    }
  }
}

// Plausible records with parts dropped or replaced, so that the derivations get past their first
// checks and meet the damage deep inside.
function mutate(random: Random, value: unknown): unknown {
  if (random.next() < 0.06) return randomJson(random, 1);
  if (Array.isArray(value)) return value.map((item) => mutate(random, item));
  if (typeof value !== 'object' || value === null) return value;
  const result: Record<string, unknown> = {};
  for (const [key, item] of Object.entries(value)) {
    if (random.next() >= 0.06) result[key] = mutate(random, item);
  }
  return result;
}

function byEpoch(random: Random, make: () => unknown): Record<string, unknown> {
  const keys = Array.from({ length: random.int(12) }, (_, i) => String(i + random.int(2)));
  return Object.fromEntries(
    [...keys, ...(random.next() < 0.2 ? ['last'] : [])].map((key) => [key, make()]),
  );
}

function plausibleRecord(random: Random, sources: string[]): unknown {
  const figures = () => ({
    size: random.int(100),
    flops: random.int(1e9),
    number_of_parameters: random.int(1e7),
  });
  return mutate(random, {
    task_type: random.pick(['train', 'compress', 'compress', 'convert']),
    status: random.pick(words),
    input_model_path: random.pick(sources),
    compression_info: {
      method: random.pick(['PR_GM', 'PR_L2', 'FD_SVD', 'FD_TK', 'NEW']),
      ratio: random.pick([0.1, 0.3, 0.5, 0.7]),
    },
    results: { original_model: figures(), compressed_model: figures() },
    model_info: {
      dataset: 'd',
      input_shapes: [{ channel: 3, dimension: [224, 224] }],
      task: 'detection',
    },
    training_info: { batch_size: 8, epochs: 3, learning_rate: 0.1, optimizer: 'sgd' },
    training_result: {
      train_losses: byEpoch(random, () => random.next()),
      valid_losses: byEpoch(random, () => random.next()),
      train_metrics: byEpoch(random, () => ({ acc: { mean: random.next() } })),
      valid_metrics: byEpoch(random, () => ({ acc: { mean: random.pick([random.next(), null]) } })),
      metrics_list: ['acc', 'f1'],
      best_epoch: random.pick([0, 1, 2, '3']),
      primary_metric: 'acc',
    },
  });
}

function plausibleBenchmarks(random: Random): unknown {
  const benchmark = () => ({
    status: random.pick(words),
    benchmark_task_info: { display_device_name: random.pick(['A', 'B']), data_type: 'FP16' },
    benchmark_result: { latency: random.next() * 20 },
  });
  return mutate(random, Array.from({ length: random.int(3) }, benchmark));
}

function randomText(random: Random, file: string, sources: string[]): string | null {
  switch (random.int(8)) {
    case 0:
      return null;
    case 1:
      return '{"status": "completed", "loss": NaN';
    case 2:
      return JSON.stringify(randomJson(random, 0));
    case 3:
      return '{"task_type": "train", "training_result": {"train_losses": {"1": NaN}, "valid_losses": {"1": -Infinity}}}';
    default:
      return JSON.stringify(
        file === 'benchmark.json' ? plausibleBenchmarks(random) : plausibleRecord(random, sources),
      );
  }
}

function randomCreated(random: Random): string | null | undefined {
  const minute = random.int(5);
  return random.pick([
    undefined,
    null,
    'garbage',
    new Date(Date.UTC(2024, 0, 1, 0, minute)).toISOString(),
  ]);
}

function randomFolder(
  random: Random,
  path: string,
  depth: number,
  sources: string[],
): ContentsEntry {
  const children: ContentsEntry[] = [];
  for (let i = random.int(5); i > 0; i -= 1) {
    const file = random.pick(['metadata.json', 'benchmark.json', 'metadata.json', 'other.json']);
    if (depth > 2 || random.next() < 0.6) {
      const content = randomText(random, file, sources);
      const created = randomCreated(random);
      children.push({
        name: file,
        path: `${path}/${file}`,
        type: 'file',
        created,
        mimetype: 'application/json',
        content,
      });
    } else {
      const name = random.pick(['Converted', 'Converted', `f${random.int(3)}`, file]);
      children.push(randomFolder(random, `${path}/${name}`, depth + 1, sources));
    }
  }
  const content = random.next() < 0.05 ? null : children;
  return {
    name: path.split('/').pop() ?? '',
    path,
    type: 'directory',
    created: randomCreated(random),
    content,
  };
}

function randomProject(random: Random): { contents: ContentsEntry[]; modelPaths: string[] } {
  const modelPaths = Array.from({ length: 8 }, () => `p/${random.pick(kinds)}/m${random.int(4)}`);
  const sources = [
    ...modelPaths.map((path) => `/root/${path}/model.pt`),
    '/root/other/Trained models/m0/x.pt',
    'x',
  ];
  const contents = kinds
    .filter(() => random.next() < 0.8)
    .map((kind): ContentsEntry => {
      const count = random.int(5);
      const models = Array.from({ length: count }, (_, i) =>
        randomFolder(random, `p/${kind}/m${i}`, 0, sources),
      );
      const content = random.next() < 0.05 ? 'text' : models;
      return {
        name: kind,
        path: `p/${kind}`,
        type: 'directory',
        created: randomCreated(random),
        content,
      };
    });
  return { contents, modelPaths };
}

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
          expect(modelFolderSummary(folder)).toMatchObject(summarizeModelFolder(folder.content));
        }
      }
      for (const path of [...modelPaths, 'p', '', 'p/Trained models/m0/extra']) {
        const selection = selectModel(contents, path);
        if (selection.modelInfo) expect(selection.modelInfo.paths.display_path).toBe(path);
        if (selection.convertInfo) {
          expect(selection.convertInfo.length).toBeGreaterThan(0);
          expectNewestFirst(selection.convertInfo);
        }
        expectNewestFirst(selection.benchmarkInfo ?? []);
        expect(accuracyText(selection.modelInfo?.training_result)).toMatch(/^(N\/A|-?\d+\.\d\d%)$/);

        const data = buildVisualizeData(contents, selection);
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
});
