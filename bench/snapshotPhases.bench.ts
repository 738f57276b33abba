// Where a snapshot reading spends its time, behind a proxy that holds every request (and every
// chunk typed into a terminal) BENCH_DELAY_MS (default 150), for a project of BENCH_MODELS models
// (default 300):
// - the phases: creating the terminal, opening its socket, the program's start and walk (until the
//   first line of its result), the result's transfer, inflating and checking it on the page, for a
//   first load, an unchanged poll and a poll after one model changed;
// - the ways a result can reach the page, each from one start of the program: printed through the
//   terminal as JSON or deflated, or written to a file below the root and fetched with one request
//   (a file in the hidden cache folder cannot be fetched: the server refuses hidden paths).
// BENCH_ROUNDS (default 5) runs of each way, in turns. Run by bench/snapshotPhases.sh.
import { rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { startRecordingProxy } from "../e2e/lib/proxy.mjs";
import { nodeTransport } from "../ui/src/bridge/nodeTransport";
import type { ServerConnection } from "../ui/src/workspace/connection";
import { authHeaders } from "../ui/src/workspace/connection";
import type { ContentsEntry } from "../ui/src/workspace/contentsEntry";
import {
  installLines,
  markerOf,
  PROGRAM_FOLDER,
  PROGRAM_NAME,
  requestLine,
  shellQuote,
  startLine,
  type HeldSnapshot,
  type SnapshotRequest,
} from "../ui/src/workspace/snapshot/snapshotCommand";
import {
  inflatedResult,
  parseSnapshotResult,
  readRunOutput,
  withHeldTexts,
} from "../ui/src/workspace/snapshot/snapshotResult";
import { openTerminalSession, stdoutOf } from "../ui/src/workspace/terminalSession";
import { median, table } from "./lib.mjs";
import { createSyntheticProject } from "./syntheticProject";

const serverUrl = process.env.JUPYTER_URL ?? "";
const workspace = process.env.WORKSPACE_DIR ?? "";
if (serverUrl === "" || workspace === "") throw new Error("run bench/snapshotPhases.sh");
const delayMs = Number(process.env.BENCH_DELAY_MS ?? 150);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const models = Number(process.env.BENCH_MODELS ?? 300);
const trained = Math.round((models * 2) / 3);
const { projectPath } = createSyntheticProject(workspace, `phases-${models}`, {
  trained,
  compressed: models - trained,
  conversionsPerModel: 2,
});

const proxy = await startRecordingProxy(serverUrl, { delayMs, passUpgrades: true });
const connection: ServerConnection = {
  serverUrl: `http://127.0.0.1:${proxy.port}`,
  transport: nodeTransport,
};
const word = () => `w${Math.random().toString(36).slice(2)}`;
const ms = (from: number, to: number) => (to - from).toFixed(0);

let output = "";
let frames = 0;
let firstResultAt = 0;
let beginWord = "";
const hear = (frame: string) => {
  frames += 1;
  output += stdoutOf(frame);
  if (firstResultAt === 0 && beginWord !== "" && output.includes(markerOf(beginWord, "BEGIN"))) {
    firstResultAt = performance.now();
  }
};

async function until(nonce: string) {
  for (;;) {
    const read = readRunOutput(output, nonce);
    if (read !== undefined) return read;
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
}

function openShell(label: string) {
  return openTerminalSession(connection, {
    label,
    terminalName: `halyard_snapshot_${label}${process.pid}`,
    onFrame: hear,
  });
}

type Held = HeldSnapshot & { tree: ContentsEntry[] };

/** Types `line` for `request` and takes the result apart, phase by phase. */
async function run(
  session: ReturnType<typeof openShell>,
  label: string,
  request: SnapshotRequest,
  line: string,
  held?: Held,
) {
  output = "";
  frames = 0;
  firstResultAt = 0;
  beginWord = request.nonce;
  const typed = performance.now();
  await session.type(line);
  const read = await until(request.nonce);
  const ended = performance.now();
  if (read.kind !== "result") throw new Error(`the run said ${JSON.stringify(read)}`);
  const text = request.deflate ? await inflatedResult(read.text) : read.text;
  const inflated = performance.now();
  const result = parseSnapshotResult(text, projectPath);
  const parsed = performance.now();
  if (result.kind === "refused") throw new Error(result.reason);
  const tree =
    result.kind === "unchanged" ? held!.tree : held ? withHeldTexts(result.tree, held.tree) : result.tree;
  const built = performance.now();
  return {
    rows: [
      [label, "type → first result line (one round trip, start or request, walk)", ms(typed, firstResultAt)],
      [label, `result through the terminal (${read.text.length} chars, ${frames} frames)`, ms(firstResultAt, ended)],
      [label, request.deflate ? "inflated on the page" : "(not compressed)", ms(ended, inflated)],
      [label, "parsed and checked on the page", ms(inflated, parsed)],
      [label, "held texts filled in", ms(parsed, built)],
      [label, "total", ms(typed, built)],
    ],
    held: {
      now: result.now,
      digest: result.digest,
      tree: tree as ContentsEntry[],
    },
  };
}

const program = `${PROGRAM_FOLDER}/${PROGRAM_NAME}`;
const ask = (deflate: boolean, held?: Held): SnapshotRequest => ({
  projectPath,
  nonce: word(),
  held,
  deflate,
});

// One shell for the ways a result travels: each run starts the program once and lets it end.
const ways: (string | number)[][] = [];
{
  const shell = openShell("ways");
  await shell.ready;
  const installed = word();
  await shell.type(installLines(installed));
  await until(installed);
  const oneShot = (request: SnapshotRequest, into = "") =>
    `python3 -I -S ${program} "$JUPYTER_SERVER_ROOT" ${shellQuote(JSON.stringify({ project: request.projectPath, nonce: request.nonce, deflate: request.deflate }))} </dev/null${into}\n`;
  const throughTerminal = async (deflate: boolean) => {
    const request = ask(deflate);
    const started = performance.now();
    await run(shell, "", request, oneShot(request));
    return performance.now() - started;
  };
  const throughFile = async (deflate: boolean) => {
    const request = ask(deflate);
    const file = `snapshot-result-${request.nonce}.txt`;
    const done = word();
    output = "";
    const started = performance.now();
    await shell.type(
      oneShot(request, ` > "$JUPYTER_SERVER_ROOT"/${file}`).trimEnd() +
        `; printf '@@%s@@INSTALLED\\n' ${done}\n`,
    );
    await until(done);
    const answer = await fetch(`${connection.serverUrl}/files/${file}`, {
      headers: authHeaders(connection),
    });
    const read = readRunOutput(await answer.text(), request.nonce);
    if (read?.kind !== "result") throw new Error("the file holds no result");
    parseSnapshotResult(deflate ? await inflatedResult(read.text) : read.text, projectPath);
    const took = performance.now() - started;
    rmSync(path.join(workspace, file), { force: true });
    return took;
  };
  const candidates: [string, () => Promise<number>][] = [
    ["terminal, JSON", () => throughTerminal(false)],
    ["terminal, deflated, base64", () => throughTerminal(true)],
    ["file below the root + one fetch, JSON", () => throughFile(false)],
    ["file below the root + one fetch, deflated, base64", () => throughFile(true)],
  ];
  // Taken in turns, so that a busy moment of the machine falls on every way alike.
  const times = candidates.map(() => [] as number[]);
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const [index, [, measure]] of candidates.entries()) times[index].push(await measure());
  }
  for (const [index, [label]] of candidates.entries()) {
    ways.push([label, median(times[index]).toFixed(0), Math.min(...times[index]).toFixed(0)]);
  }
  shell.dispose();
}

// The program as the app runs it: started once, then asked again on the same terminal.
const shellOpened = performance.now();
const session = openShell("phases");
await session.ready;
const ready = performance.now();
const firstAsk = ask(true);
const first = await run(session, "first load", firstAsk, startLine(firstAsk));
// A poll sees no file as written just before the result it holds (as 30 s apart it would not).
await new Promise((resolve) => setTimeout(resolve, 2100));
const pollAsk = ask(true, first.held);
const unchanged = await run(session, "unchanged poll", pollAsk, requestLine(pollAsk), first.held);
writeFileSync(
  path.join(workspace, projectPath, "Trained models", "phases-changed.json"),
  JSON.stringify({ status: "in_progress" }),
);
const changedAsk = ask(true, unchanged.held);
const changed = await run(session, "one model changed", changedAsk, requestLine(changedAsk), unchanged.held);
session.dispose();
await new Promise((resolve) => setTimeout(resolve, 2 * delayMs + 500));
await proxy.close();

console.log(`\nSnapshot phases, ${models} models, ${delayMs} ms per request`);
console.log(
  table([
    ["run", "phase", "ms"],
    ["start", "terminal created, socket open, preamble typed", ms(shellOpened, ready)],
    ...first.rows,
    ...unchanged.rows,
    ...changed.rows,
  ]),
);
console.log(`\nThe ways a result reaches the page (one program start each; ${delayMs} ms per request)`);
console.log(
  table([["way", `ms typed to checked result, median of ${ROUNDS}`, "fastest"], ...ways]),
);
