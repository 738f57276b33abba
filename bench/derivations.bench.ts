// Derivation benchmark: the model tree and the selection record (of a trained and of a compressed
// model) derived from fetched project trees of 100, 300 and 1,000 model folders, by the app's
// indexed, memoised derivations and by the earlier straightforward ones kept for comparison, side
// by side in one run. Each size is fetched once from the simulated server; every timed call gets a
// fresh copy of that listing, so nothing is remembered from an earlier call unless the row says so.
// Run by bench/derivations.sh, which bundles this file, starts the simulated server and passes
// JUPYTER_URL and WORKSPACE_DIR.
import { performance } from 'node:perf_hooks';
import { buildModelTree } from '../ui/src/screens/modelTree/modelTreeData';
import { nodeTransport } from '../ui/src/bridge/nodeTransport';
import { readOnArrival } from '../ui/src/workspace/fileJson';
import { type ContentsEntry, getProjectTree } from '../ui/src/workspace/jupyterClient';
import { selectModel } from '../ui/src/workspace/selection';
import { TreeReading } from '../ui/src/workspace/treeReading';
import {
  referenceBuildModelTree,
  referenceSelectModel,
} from '../ui/src/workspace/testing/referenceDerivations';
import { median, table } from './lib.mjs';
import { createSyntheticProject, type SyntheticProject } from './syntheticProject';

const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const SIZES = (process.env.BENCH_SIZES ?? '100,300,1000').split(',').map(Number);

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run bench/derivations.sh.`);
  return value;
}

const serverUrl = required('JUPYTER_URL');
const workspaceDir = required('WORKSPACE_DIR');

interface Sized {
  models: number;
  project: SyntheticProject;
  listing: ContentsEntry[];
}

async function fetchProject(models: number): Promise<Sized> {
  // Two trained models for each compressed one, two conversions each, as in projectFetch.
  const compressed = Math.round(models / 3);
  const project = createSyntheticProject(workspaceDir, `derivations-${models}`, {
    trained: models - compressed,
    compressed,
    conversionsPerModel: 2,
  });
  const connection = { serverUrl, transport: nodeTransport };
  const listing = await getProjectTree({ connection, path: project.projectPath });
  if (listing === null) throw new Error(`${project.projectPath} was read as a file.`);
  return { models, project, listing };
}

// What the app's project query keeps between derivations; every copy below is new objects, so
// nothing is found in it that the row does not say.
const reading = new TreeReading();

const collect = (globalThis as { gc?: () => void }).gc;

// A forced collection hands the sweeping of the whole heap to background threads, which go on for
// tens of milliseconds after it returns; on a two-processor machine they take turns with the timed
// call, which then waited for a processor for milliseconds at 1,000 models (the heap grows with the
// project) and hardly at all at 300. The app derives its views without collecting first, so the
// clock starts only once the process has been idle for a while.
const pause = new Int32Array(new SharedArrayBuffer(4));

function settle(): void {
  for (let tries = 0; tries < 100; tries += 1) {
    const before = process.cpuUsage();
    Atomics.wait(pause, 0, 0, 10);
    const used = process.cpuUsage(before);
    if (used.user + used.system < 1000) return;
  }
}

// Right before a timed call the listing's files have just been parsed and the collection has just
// marked every live object, so the call's working set sits in the processor's caches as far as it
// fits: at 100 and 300 models most of it (within the 2 MiB second-level cache of a bench machine),
// at 1,000 models not. Sizes were then timed under different conditions, and the small ones under
// none the app meets, where a derivation follows a fetch of seconds and the rendering of its
// answers. Writing through a buffer far larger than those caches first times every size from memory.
const cacheEvictor = new Uint8Array(64 * 2 ** 20);

function evictCaches(): void {
  for (let offset = 0; offset < cacheEvictor.length; offset += 64) cacheEvictor[offset] += 1;
}

/**
 * Timed after a collection (with --expose-gc), so that the garbage of earlier copies is not, once
 * the collection's background work is done, and with the processor's caches emptied of the data to
 * derive from.
 */
function ms(action: () => unknown): number {
  collect?.();
  settle();
  evictCaches();
  const started = performance.now();
  action();
  return performance.now() - started;
}

/** The median time of `derive` on a fresh copy of the listing per run (copied outside the clock). */
function cold(listing: ContentsEntry[], derive: (copy: ContentsEntry[]) => unknown): number {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const copy = structuredClone(listing);
    times.push(ms(() => derive(copy)));
  }
  return median(times);
}

/** Every file of the listing, as the project fetch hands each one to `readOnArrival`. */
function arrive(entries: readonly ContentsEntry[]): void {
  for (const entry of entries) {
    if (Array.isArray(entry.content)) arrive(entry.content);
    else readOnArrival(entry, reading);
  }
}

/** The median time of `derive` on a fresh copy once `before` has run on that copy. */
function after(
  listing: ContentsEntry[],
  before: (copy: ContentsEntry[]) => unknown,
  derive: (copy: ContentsEntry[]) => unknown,
): number {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const copy = structuredClone(listing);
    before(copy);
    times.push(ms(() => derive(copy)));
  }
  return median(times);
}

function check({ models, project, listing }: Sized): void {
  const tree = buildModelTree(listing, reading);
  const nodes = tree.flatMap((group) => group.children).length;
  const compressed = selectModel(listing, project.compressedExample, reading);
  const trained = selectModel(listing, project.trainedExample, reading);
  if (
    nodes !== models ||
    JSON.stringify(tree) !== JSON.stringify(referenceBuildModelTree(listing)) ||
    JSON.stringify(compressed) !==
      JSON.stringify(referenceSelectModel(listing, project.compressedExample)) ||
    JSON.stringify(trained) !==
      JSON.stringify(referenceSelectModel(listing, project.trainedExample)) ||
    !compressed.compressInfo?.length ||
    !compressed.trainInfo ||
    !trained.benchmarkInfo?.length
  ) {
    throw new Error(`The derivations of ${models} models differ or miss the synthetic project.`);
  }
}

const sized: Sized[] = [];
for (const models of SIZES) sized.push(await fetchProject(models));
sized.forEach(check);

type Derive = (listing: ContentsEntry[], project: SyntheticProject) => unknown;
// "now" is timed on listings as the project fetch hands them over: each result file parsed as it
// arrived, while the fetch's other reads were in flight (outside the clock here). The rows "... on
// an unparsed listing" below time the same calls with that parse inside the clock.
const measures: { name: string; before: Derive; now: Derive }[] = [
  {
    name: 'model tree',
    before: (listing) => referenceBuildModelTree(listing),
    now: (listing) => buildModelTree(listing, reading),
  },
  {
    name: 'selection of a trained model',
    before: (listing, project) => referenceSelectModel(listing, project.trainedExample),
    now: (listing, project) => selectModel(listing, project.trainedExample, reading),
  },
  {
    name: 'selection of a compressed model',
    before: (listing, project) => referenceSelectModel(listing, project.compressedExample),
    now: (listing, project) => selectModel(listing, project.compressedExample, reading),
  },
];

// One untimed round, so that the compiler has seen every function before the clock runs.
for (const { listing, project } of sized) {
  for (const measure of measures) {
    measure.before(structuredClone(listing), project);
    measure.now(structuredClone(listing), project);
  }
}

const rows: string[][] = [
  ['measure', 'models', 'before ms', 'now ms', 'before / now', 'now per 100 models'],
];
const curve: Record<string, number[]> = {};
for (const measure of measures) {
  for (const { models, listing, project } of sized) {
    // Alternated per size so that drift of the machine hits both sides alike.
    const before = cold(listing, (copy) => measure.before(copy, project));
    const now = after(listing, arrive, (copy) => measure.now(copy, project));
    (curve[measure.name] ??= []).push(now);
    rows.push([
      measure.name,
      String(models),
      before.toFixed(2),
      now.toFixed(3),
      (before / now).toFixed(0),
      ((now / models) * 100).toFixed(3),
    ]);
  }
}
for (const measure of measures) {
  for (const { models, listing, project } of sized) {
    const now = cold(listing, (copy) => measure.now(copy, project));
    rows.push([
      `${measure.name} on an unparsed listing`,
      String(models),
      '-',
      now.toFixed(3),
      '-',
      ((now / models) * 100).toFixed(3),
    ]);
  }
}
/** The listing's model folders' own "metadata.json" texts. */
function modelTexts(listing: ContentsEntry[]): string[] {
  return listing.flatMap((kind) =>
    (Array.isArray(kind.content) ? kind.content : []).flatMap((folder) => {
      const children = Array.isArray(folder.content) ? folder.content : [];
      const text = children.find((child) => child.name === 'metadata.json')?.content;
      return typeof text === 'string' ? [text] : [];
    }),
  );
}

/**
 * The listing a poll gives when one model's "metadata.json" was rewritten: new objects for that
 * file and the folders above it, the same objects for everything else (as the query cache keeps).
 */
function withOneModelChanged(listing: ContentsEntry[]): ContentsEntry[] {
  return listing.map((kind, k) => {
    if (k !== 0 || !Array.isArray(kind.content)) return kind;
    const [first, ...rest] = kind.content;
    if (!first || !Array.isArray(first.content)) return kind;
    const content = first.content.map((child) =>
      child.name === 'metadata.json' && typeof child.content === 'string'
        ? { ...child, content: child.content.replace('"status"', '"status" ') }
        : child,
    );
    return { ...kind, content: [{ ...first, content }, ...rest] };
  });
}

for (const { models, listing } of sized) {
  // What no reading of the listing can go below: parsing each model folder's own record once.
  const times = Array.from({ length: RUNS }, () => {
    const texts = modelTexts(structuredClone(listing));
    return ms(() => texts.forEach((text) => JSON.parse(text)));
  });
  const bytes = modelTexts(listing).reduce((sum, text) => sum + text.length, 0);
  rows.push([
    `floor: JSON.parse of ${(bytes / 2 ** 20).toFixed(1)} MiB model records`,
    String(models),
    '-',
    median(times).toFixed(3),
    '-',
    ((median(times) / models) * 100).toFixed(3),
  ]);
}
for (const { models, listing } of sized) {
  const times = Array.from({ length: RUNS }, () => {
    const copy = structuredClone(listing);
    buildModelTree(copy, reading);
    const polled = withOneModelChanged(copy);
    return ms(() => buildModelTree(polled, reading));
  });
  rows.push([
    'model tree after a poll changed one model',
    String(models),
    '-',
    median(times).toFixed(3),
    '-',
    '-',
  ]);
}
for (const { models, listing, project } of sized) {
  // An unchanged poll: the query cache hands back the same listing object.
  const copy = structuredClone(listing);
  buildModelTree(copy, reading);
  selectModel(copy, project.compressedExample, reading);
  const times = Array.from({ length: RUNS }, () =>
    ms(() => {
      buildModelTree(copy, reading);
      selectModel(copy, project.compressedExample, reading);
    }),
  );
  rows.push([
    'tree + selection, unchanged listing',
    String(models),
    '-',
    median(times).toFixed(4),
    '-',
    '-',
  ]);
}

console.log(
  `Derivations from fetched project trees (two trained models per compressed one, two ` +
    `conversions each); median of ${RUNS} runs, each on a fresh copy of the listing unless ` +
    `the row says otherwise. "before" is the earlier implementation ` +
    `(ui/src/workspace/testing/referenceDerivations.ts), "now" the app's.\n`,
);
console.log(table(rows));
const growth = (values: number[]) =>
  values.map((value) => (value / values[0]).toFixed(1)).join(' : ');
console.log(
  `\nGrowth of "now" over ${SIZES.join(' : ')} models (sizes ${growth(SIZES)}): ` +
    Object.entries(curve)
      .map(([name, values]) => `${name} ${growth(values)}`)
      .join('; '),
);
