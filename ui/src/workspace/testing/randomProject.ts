// Random project trees from fixed seeds, as another program might leave them: random shapes,
// missing and unreadable files, repeated names, nested folders, dates that are missing or garbage.

import type { ContentsEntry } from '../contentsEntry';

export function generator(seed: number) {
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

export type Random = ReturnType<typeof generator>;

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

export function randomCreated(random: Random): string | null | undefined {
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

/**
 * A random project. `wide` makes larger kind folders (past the size at which folders are searched
 * through an index), repeats model folder and kind folder names, and shares input models among
 * many compressed models; without it the draws are those the fuzz test's seeds were chosen with.
 */
export function randomProject(
  random: Random,
  wide = false,
): { contents: ContentsEntry[]; modelPaths: string[] } {
  const perKind = wide ? 30 : 5;
  const modelPaths = Array.from(
    { length: 8 },
    () => `p/${random.pick(kinds)}/m${random.int(perKind - 1)}`,
  );
  const sources = [
    ...modelPaths.map((path) => `/root/${path}/model.pt`),
    '/root/other/Trained models/m0/x.pt',
    'x',
  ];
  const contents = kinds
    .filter(() => random.next() < 0.8)
    .map((kind): ContentsEntry => {
      const count = random.int(perKind);
      const models = Array.from({ length: count }, (_, i) => {
        const name = wide && random.next() < 0.1 ? `m${random.int(i + 1)}` : `m${i}`;
        return randomFolder(random, `p/${kind}/${name}`, 0, sources);
      });
      const content = random.next() < 0.05 ? 'text' : models;
      return {
        name: kind,
        path: `p/${kind}`,
        type: 'directory',
        created: randomCreated(random),
        content,
      };
    });
  if (wide && contents.length > 0 && random.next() < 0.3) {
    // A second folder of a kind's name: the first one listed is the one read.
    contents.push({ ...random.pick(contents), content: [] });
  }
  if (wide) for (let i = contents.length - 1; i > 0; i -= 1) swap(contents, i, random.int(i + 1));
  return { contents, modelPaths };
}

function swap<T>(items: T[], i: number, j: number): void {
  [items[i], items[j]] = [items[j], items[i]];
}
