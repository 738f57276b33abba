// Project fetch benchmark: one read of a large synthetic project by the app's Jupyter client
// (getProjectTree over the Node transport), the same requests by a bare fetch client as the floor
// the server sets, the rebuild of the model tree and the selection from the fetched tree, and the
// polls that re-read only changed result files, with nothing changed and with one model changed.
// Run by bench/projectFetch.sh, which bundles this file, starts the simulated server and passes
// JUPYTER_URL and WORKSPACE_DIR.
import { appendFileSync } from "node:fs";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";
import { performance } from "node:perf_hooks";
import { buildModelTree } from "../ui/src/screens/modelTree/modelTreeData";
import {
  type ContentsEntry,
  getProjectTree,
} from "../ui/src/workspace/jupyterClient";
import { nodeTransport } from "../ui/src/bridge/nodeTransport";
import { readOnArrival } from "../ui/src/workspace/fileJson";
import { selectModel } from "../ui/src/workspace/selection";
import { TreeReading } from "../ui/src/workspace/treeReading";
import type { Transport } from "../ui/src/bridge/transport";
import { median, table } from "./lib.mjs";
import { createSyntheticProject } from "./syntheticProject";
import { type FloorRun, readTreeByLevel, readTreePerFolder } from "./treeFloor";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run bench/projectFetch.sh.`);
  return value;
}

const serverUrl = required("JUPYTER_URL");
const project = createSyntheticProject(
  required("WORKSPACE_DIR"),
  "bench-project",
  {
    trained: 200,
    compressed: 100,
    conversionsPerModel: 2,
  },
);

interface ClientRun {
  ms: number;
  urls: string[];
  tree: ContentsEntry[];
}

async function clientFetch(previous?: ContentsEntry[]): Promise<ClientRun> {
  const urls: string[] = [];
  const counting: Transport = {
    request: (request) => {
      urls.push(request.url);
      return nodeTransport.request(request);
    },
    openSocket: nodeTransport.openSocket,
  };
  const started = performance.now();
  const connection = { serverUrl, transport: counting };
  const tree = await getProjectTree({
    connection,
    path: project.projectPath,
    previous,
    onFileRead: (file) => readOnArrival(file, reading),
  });
  const ms = performance.now() - started;
  if (tree === null)
    throw new Error(`${project.projectPath} was read as a file.`);
  return { ms, urls, tree };
}

async function timed(
  read: () => Promise<FloorRun>,
): Promise<FloorRun & { ms: number }> {
  const started = performance.now();
  const run = await read();
  return { ...run, ms: performance.now() - started };
}

/** What the app's project query keeps between the trees it fetches. */
const reading = new TreeReading();

function timedCall<T>(action: () => T): { ms: number; value: T } {
  const started = performance.now();
  const value = action();
  return { ms: performance.now() - started, value };
}

/** What the main window recomputes on every fetched tree: the model tree and the selection. */
function deriveViews(tree: ContentsEntry[]) {
  const modelTree = timedCall(() => buildModelTree(tree, reading));
  const trained = timedCall(() => selectModel(tree, project.trainedExample, reading));
  const compressed = timedCall(() =>
    selectModel(tree, project.compressedExample, reading),
  );
  return { modelTree, trained, compressed };
}

/** The addresses without the cache-defeating query, in a stable order, to compare the clients. */
function requestSet(urls: string[]): string {
  return urls
    .map((url) => url.replace(/\?\d+$/, ""))
    .sort()
    .join("\n");
}

// One untimed round first: the server's first listings and the sockets are not what is measured.
const warm = await clientFetch();
const floorWarm = await readTreePerFolder(serverUrl, project.projectPath);
if (requestSet(warm.urls) !== requestSet(floorWarm.urls)) {
  throw new Error(
    "The floor client does not issue the same requests as getProjectTree.",
  );
}
if (
  (await readTreeByLevel(serverUrl, project.projectPath)).requests !==
  warm.urls.length
) {
  throw new Error(
    "The level-by-level floor client does not issue as many requests as getProjectTree.",
  );
}

const client: ClientRun[] = [];
const perFolder: (FloorRun & { ms: number })[] = [];
const byLevel: (FloorRun & { ms: number })[] = [];
const derived: ReturnType<typeof deriveViews>[] = [];
for (let run = 0; run < RUNS; run += 1) {
  // Alternated so that drift of the machine hits every side alike.
  const fetched = await clientFetch();
  client.push(fetched);
  perFolder.push(
    await timed(() => readTreePerFolder(serverUrl, project.projectPath)),
  );
  byLevel.push(
    await timed(() => readTreeByLevel(serverUrl, project.projectPath)),
  );
  derived.push(deriveViews(fetched.tree));
}

const views = derived[0];
const models = views.modelTree.value.flatMap((group) => group.children);
const converted = models.filter((model) => model.convertStatus !== null).length;
const [trained, compressed] = [views.trained.value, views.compressed.value];
if (
  models.length !== project.modelFolders ||
  !trained.benchmarkInfo?.length ||
  !compressed.trainInfo ||
  !compressed.compressInfo?.length
) {
  throw new Error(
    "The derived views do not show the synthetic project; the benchmark is wrong.",
  );
}

const clientMs = median(client.map((r) => r.ms));
const row = (
  name: string,
  ms: number,
  requests: number | string,
  ratio: string,
) => [name, ms.toFixed(1), String(requests), ratio];
console.log(
  `Project of ${project.modelFolders} model folders, ${project.folders} folders, ` +
    `${project.jsonFiles} JSON files; median of ${RUNS} runs after one untimed round.\n`,
);
console.log(
  table([
    ["measure", "median ms", "requests", "client / this"],
    row(
      "getProjectTree, Node transport",
      clientMs,
      median(client.map((r) => r.urls.length)),
      "1.00",
    ),
    row(
      "floor: bare fetch, per folder",
      median(perFolder.map((r) => r.ms)),
      median(perFolder.map((r) => r.requests)),
      (clientMs / median(perFolder.map((r) => r.ms))).toFixed(2),
    ),
    row(
      "floor: bare fetch, level by level",
      median(byLevel.map((r) => r.ms)),
      median(byLevel.map((r) => r.requests)),
      (clientMs / median(byLevel.map((r) => r.ms))).toFixed(2),
    ),
    row(
      "model tree (every model folder summarised)",
      median(derived.map((d) => d.modelTree.ms)),
      0,
      "-",
    ),
    row(
      "selection of a trained model",
      median(derived.map((d) => d.trained.ms)),
      0,
      "-",
    ),
    row(
      "selection of a compressed model",
      median(derived.map((d) => d.compressed.ms)),
      0,
      "-",
    ),
  ]),
);
console.log(
  `\nThe model tree has ${models.length} models (${converted} with a conversion status); the ` +
    `trained model shows ${trained.convertInfo?.length ?? 0} conversions and ` +
    `${trained.benchmarkInfo.length} benchmarks, the compressed one its source and ` +
    `${compressed.compressInfo.length} compressions of that source.`,
);

// Polls: each run times a full fetch, a poll against it with nothing changed, then a poll after
// one model's "metadata.json" was rewritten (as a running task does), side by side.
const changedRecord = path.join(
  required("WORKSPACE_DIR"),
  project.trainedExample,
  "metadata.json",
);
const full: ClientRun[] = [];
const unchanged: ClientRun[] = [];
const oneChanged: ClientRun[] = [];
for (let run = 0; run < RUNS; run += 1) {
  const base = await clientFetch();
  full.push(base);
  const same = await clientFetch(base.tree);
  unchanged.push(same);
  appendFileSync(changedRecord, " ");
  const changed = await clientFetch(same.tree);
  oneChanged.push(changed);
  const reference = await clientFetch();
  if (
    !isDeepStrictEqual(same.tree, base.tree) ||
    !isDeepStrictEqual(changed.tree, reference.tree)
  ) {
    throw new Error(
      "A poll gave another tree than a full fetch; the benchmark is wrong.",
    );
  }
}
const fullMs = median(full.map((r) => r.ms));
const fullRequests = median(full.map((r) => r.urls.length));
const pollRow = (name: string, runs: ClientRun[]) => {
  const ms = median(runs.map((r) => r.ms));
  const requests = median(runs.map((r) => r.urls.length));
  return [
    name,
    ms.toFixed(1),
    String(requests),
    (ms / fullMs).toFixed(2),
    (requests / fullRequests).toFixed(2),
  ];
};
console.log(
  `\nPolls against the tree of the fetch before, median of ${RUNS} runs (goal: time ≤ 0.50 of ` +
    "a full fetch).\n",
);
console.log(
  table([
    ["measure", "median ms", "requests", "time / full", "requests / full"],
    pollRow("full fetch (every file read)", full),
    pollRow("poll, nothing changed", unchanged),
    pollRow("poll, one model changed", oneChanged),
  ]),
);
