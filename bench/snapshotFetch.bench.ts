// Snapshot benchmark: the project read through the snapshot program against the REST reading, side
// by side in one run, behind a proxy that holds every request (and every chunk typed into a
// terminal) BENCH_DELAYS milliseconds (default 0, 50 and 150): the first load, a poll with nothing
// changed and a poll after one model changed, for the demo project and a synthetic project of
// BENCH_MODELS models (default 300). Both paths must give the same tree, or the run fails.
// Run by bench/snapshotFetch.sh, which bundles this file and starts the simulated server.
import { readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";
import { performance } from "node:perf_hooks";
import { startRecordingProxy } from "../e2e/lib/proxy.mjs";
import { nodeTransport } from "../ui/src/bridge/nodeTransport";
import type { ServerConnection } from "../ui/src/workspace/connection";
import type { ContentsEntry } from "../ui/src/workspace/contentsEntry";
import { getProjectTree } from "../ui/src/workspace/jupyterClient";
import { createSnapshotTreeFetcher } from "../ui/src/workspace/snapshot/snapshotTreeFetcher";
import { table } from "./lib.mjs";
import { createSyntheticProject } from "./syntheticProject";

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run bench/snapshotFetch.sh.`);
  return value;
}

const serverUrl = required("JUPYTER_URL");
const workspace = required("WORKSPACE_DIR");
const DELAYS = (process.env.BENCH_DELAYS ?? "0,50,150").split(",").map(Number);
const MODELS = Number(process.env.BENCH_MODELS ?? 300);

const trained = Math.round((MODELS * 2) / 3);
const large = createSyntheticProject(workspace, `snapshot-${MODELS}`, {
  trained,
  compressed: MODELS - trained,
  conversionsPerModel: 2,
});
const projects = [
  { label: "demo project", path: "demo-project" },
  { label: `${MODELS} models`, path: large.projectPath },
];

/** Rewrites the result file of one trained model: the change a running task makes. */
function changeOneModel(projectPath: string, round: number): void {
  const models = path.join(workspace, projectPath, "Trained models");
  const model = readdirSync(models).sort()[0];
  writeFileSync(
    path.join(models, model, "metadata.json"),
    JSON.stringify({ task_type: "train", status: "in_progress", epoch: round }),
  );
}

interface Proxy {
  port: number;
  requests: unknown[];
  close: () => Promise<void>;
}

interface Measured {
  ms: number;
  requests: number;
  tree: ContentsEntry[] | null;
}

async function measure(
  proxy: Proxy,
  read: () => Promise<ContentsEntry[] | null>,
): Promise<Measured> {
  const before = proxy.requests.length;
  const started = performance.now();
  const tree = await read();
  return { ms: performance.now() - started, requests: proxy.requests.length - before, tree };
}

const noFallback = () => Promise.reject(new Error("the snapshot fell back to REST"));

async function both(connection: ServerConnection, proxy: Proxy, projectPath: string, round: number) {
  const rest = {
    first: await measure(proxy, () => getProjectTree({ connection, path: projectPath })),
  } as Record<string, Measured>;
  const fetcher = createSnapshotTreeFetcher({ fallback: noFallback });
  const snap = {} as Record<string, Measured>;
  try {
    const read = (previous: ContentsEntry[] | null | undefined) =>
      fetcher.fetchTree({ connection, projectPath, previous: previous ?? undefined });
    snap.first = await measure(proxy, () => read(undefined));
    rest.unchanged = await measure(proxy, () =>
      getProjectTree({ connection, path: projectPath, previous: rest.first.tree }),
    );
    snap.unchanged = await measure(proxy, () => read(snap.first.tree));
    changeOneModel(projectPath, round);
    rest.changed = await measure(proxy, () =>
      getProjectTree({ connection, path: projectPath, previous: rest.unchanged.tree }),
    );
    snap.changed = await measure(proxy, () => read(snap.unchanged.tree));
  } finally {
    fetcher.dispose();
  }
  for (const figure of ["first", "unchanged", "changed"]) {
    if (!isDeepStrictEqual(rest[figure].tree, snap[figure].tree)) {
      throw new Error(`${projectPath}: the ${figure} trees differ between the two paths`);
    }
  }
  return { rest, snap };
}

const seconds = (ms: number) => (ms >= 1000 ? `${(ms / 1000).toFixed(2)} s` : `${ms.toFixed(0)} ms`);
const cell = (m: Measured) => `${seconds(m.ms)}, ${m.requests}`;

// The program is installed once per server; the figures are those of every later start.
{
  const warm = createSnapshotTreeFetcher({ fallback: noFallback });
  await warm.fetchTree({
    connection: { serverUrl, transport: nodeTransport },
    projectPath: "demo-project",
    previous: undefined,
  });
  warm.dispose();
}

const rows: (string | number)[][] = [
  ["project", "per request", "figure", "REST: time, requests", "snapshot: time, requests", "snapshot ÷ REST"],
];
let round = 0;
for (const delayMs of DELAYS) {
  const proxy: Proxy = await startRecordingProxy(serverUrl, { delayMs, passUpgrades: true });
  const connection: ServerConnection = {
    serverUrl: `http://127.0.0.1:${proxy.port}`,
    transport: nodeTransport,
  };
  try {
    for (const project of projects) {
      round += 1;
      const { rest, snap } = await both(connection, proxy, project.path, round);
      for (const [figure, label] of [
        ["first", "first load"],
        ["unchanged", "unchanged poll"],
        ["changed", "poll, one model changed"],
      ]) {
        rows.push([
          project.label,
          `${delayMs} ms`,
          label,
          cell(rest[figure]),
          cell(snap[figure]),
          (snap[figure].ms / rest[figure].ms).toFixed(3),
        ]);
      }
      console.error(`[${delayMs} ms] ${project.label} measured`);
    }
  } finally {
    // The snapshot terminals are deleted through the proxy after their fetchers are disposed.
    await new Promise((resolve) => setTimeout(resolve, 2 * delayMs + 1000));
    await proxy.close();
  }
}
console.log(
  "\nProject reading, REST and snapshot side by side (requests: HTTP requests, WebSocket upgrades and chunks typed)",
);
console.log(table(rows));
