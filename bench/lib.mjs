// Shared helpers of the benchmarks: process trees, memory, statistics, the bare WebKitGTK program.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { isRunning, processTree } from '../e2e/lib/processes.mjs';

const bare = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'build/bench/bare_window');

export { processTree };

/**
 * Proportional set size in MiB (shared pages split between processes) of `root` and its
 * descendants, or of `root` alone with `shallow`.
 */
export function treePssMiB(root, { shallow = false } = {}) {
  let kib = 0;
  for (const pid of shallow ? [root] : processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kib += Number(rollup.match(/^Pss:\s+(\d+) kB/m)[1]);
    } catch {
      // gone, or a process of another user
    }
  }
  return kib / 1024;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((c, i) => String(c).padEnd(widths[i])).join('  ')).join('\n');
}

async function waitForFile(file, limitMs = 30000) {
  const until = Date.now() + limitMs;
  while (!existsSync(file)) {
    if (Date.now() > until) throw new Error(`${file} never appeared`);
    await delay(1);
  }
}

/**
 * Waits (at most `limitMs`) until every process of `pids` has gone. A program's helper processes
 * (WebKit's web and network processes) end after it does; the next measurement must not share the
 * processors with them.
 */
export async function waitUntilGone(pids, limitMs = 10000) {
  const until = Date.now() + limitMs;
  while (pids.some(isRunning) && Date.now() < until) await delay(5);
}

async function stop(child) {
  if (child.exitCode !== null) return;
  const tree = processTree(child.pid);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await exited;
  await waitUntilGone(tree);
}

/**
 * Starts a program, waits for `marker` (its first page script's mark), lets it settle `settleMs`,
 * measures the PSS of its process tree, stops it.
 */
export async function measureUntilMarker(program, args, env, marker, settleMs) {
  const started = process.hrtime.bigint();
  const child = spawn(program, args, { env, stdio: 'ignore' });
  try {
    await waitForFile(marker);
    const firstScriptMs = Number(process.hrtime.bigint() - started) / 1e6;
    await delay(settleMs);
    return { firstScriptMs, pss: treePssMiB(child.pid) };
  } finally {
    await stop(child);
  }
}

/** The bare WebKitGTK program (build/bench/bare_window) with `count` windows, measured as above. */
export async function bareWindows(count, settleMs) {
  const dir = mkdtempSync(path.join(tmpdir(), 'bare-window-'));
  try {
    const marker = path.join(dir, 'first-script');
    return await measureUntilMarker(bare, [marker, String(count)], { ...process.env, HOME: dir }, marker, settleMs);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
