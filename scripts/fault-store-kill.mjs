// Fault injection: kills a store writer with SIGKILL in the middle of a burst of settings saves,
// round after round, then starts the real app on the same configuration folder. Asserts, over at
// least 50 rounds: 0 torn files, 0 lost confirmed saves, 0 temporary files left once the app has
// started. Bounded in time; fails loudly. Needs a display (run inside scripts/with-desktop.sh).
//
// Usage: node scripts/fault-store-kill.mjs [rounds]
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { processTree } from '../e2e/lib/processes.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const writer = path.join(root, 'build/host/tests/store_burst');
const app = process.env.HALYARD_BINARY ?? path.join(root, 'build/host/halyard');
const rounds = Math.max(50, Number(process.argv[2] ?? 50));
const deadline = Date.now() + 60_000;

const home = mkdtempSync(path.join(tmpdir(), 'halyard-fault-'));
const env = {
  ...process.env,
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, 'config'),
  XDG_CACHE_HOME: path.join(home, 'cache'),
  XDG_DATA_HOME: path.join(home, 'data'),
  XDG_RUNTIME_DIR: path.join(home, 'run'),
  MESA_SHADER_CACHE_DISABLE: 'true',
};
mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
const folder = path.join(env.XDG_CONFIG_HOME, 'com.halyard.onprem');
const file = path.join(folder, 'setting.json');
mkdirSync(folder, { recursive: true });

const temporaries = () => readdirSync(folder).filter((name) => /^\..+\.json\.[A-Za-z0-9]{6}$/.test(name));

function killTree(pid) {
  for (const p of processTree(pid).reverse()) {
    try {
      process.kill(p, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

async function waitUntil(what, check, ms) {
  const until = Math.min(Date.now() + ms, deadline);
  while (!check()) {
    if (Date.now() > until) throw new Error(`gave up waiting for ${what}`);
    await delay(5);
  }
}

/** Runs the writer, kills it after a random number of confirmed saves; returns the last one. */
async function burst() {
  const child = spawn(writer, [folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => {
    out += d;
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const wanted = 1 + Math.floor(Math.random() * 20);
  try {
    await waitUntil('confirmed saves', () => out.split('\n').length > wanted, 10_000);
    // Land the kill anywhere within a save, not only just after one.
    await delay(Math.random() * 3);
  } finally {
    child.kill('SIGKILL');
    await exited;
  }
  const confirmed = out.split('\n').slice(0, -1); // a last line without its newline is not confirmed
  return Number(confirmed.at(-1));
}

/**
 * Starts the real app on the folder, gives it a few seconds to clear the temporary files, stops
 * it; returns how many are left.
 */
async function startApp() {
  const child = spawn(app, [], { env, stdio: 'ignore' });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    await waitUntil('the app to clear the temporary files', () => temporaries().length === 0, 10_000);
  } catch {
    // counted below
  } finally {
    killTree(child.pid);
    // Until it has gone it holds the single-instance lock, and the next start would only hand
    // over to it.
    await exited;
  }
  return temporaries().length;
}

const tally = { rounds: 0, torn: 0, lost: 0, tempsAfterKill: 0, tempsAfterStart: 0 };
try {
  for (let round = 1; round <= rounds; round += 1) {
    const confirmed = await burst();
    let record = null;
    try {
      record = JSON.parse(readFileSync(file, 'utf8'));
    } catch {
      // torn
    }
    const whole =
      record && Number.isInteger(record.n) && record.payload === 'x'.repeat(65536 + (record.n % 4096));
    if (!whole) tally.torn += 1;
    else if (record.n < confirmed) tally.lost += 1;
    tally.tempsAfterKill += temporaries().length;
    tally.tempsAfterStart += await startApp();
    if (Date.now() > deadline) throw new Error('out of time');
    tally.rounds = round;
  }
} catch (e) {
  console.error(`fault-store-kill: ${e.message} after ${tally.rounds} rounds`);
  process.exitCode = 1;
} finally {
  rmSync(home, { recursive: true, force: true });
}

console.log(
  `fault-store-kill: ${tally.rounds} rounds of kill -9 during settings saves: ${tally.torn} torn files, ` +
    `${tally.lost} lost confirmed saves; ${tally.tempsAfterKill} temporary files left by the kills, ` +
    `${tally.tempsAfterStart} after the next start`,
);
if (tally.rounds < rounds || tally.torn || tally.lost || tally.tempsAfterStart) process.exitCode = 1;
