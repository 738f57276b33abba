// Download memory benchmark: the host's peak resident memory while `save_file` downloads a 1 GiB
// body from a local server, as a ratio to the same host's memory just before (idle, window
// open). A streamed download keeps it near 1; a body held in memory adds the whole body. Only the
// host process counts: the web processes take no part in a download.
// Run inside scripts/with-desktop.sh (see bench/run.sh).
import { mkdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { binary, hostCall, launch, makeHome, pathname, shutdown } from '../e2e/lib/app.mjs';
import { startFaultyServer } from '../e2e/lib/faultyServer.mjs';
import { median, processTree, table } from './lib.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const BYTES = 1 << 30;
const SETTLE_MS = 3000;

const statusKiB = (pid, field) =>
  Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))[1]);

function hostPid(driverPid) {
  const pid = processTree(driverPid).find((p) => {
    try {
      return readlinkSync(`/proc/${p}/exe`) === path.resolve(binary);
    } catch {
      return false;
    }
  });
  if (!pid) throw new Error(`no process of ${binary} under the driver`);
  return pid;
}

async function run(server) {
  const home = makeHome();
  mkdirSync(path.join(home.dir, 'Downloads'));
  const app = await launch(home);
  try {
    const s = app.session;
    await s.waitFor('the login page', async () => (await pathname(s)) === '/login');
    await delay(SETTLE_MS);
    const pid = hostPid(app.driver.child.pid);
    const idle = statusKiB(pid, 'VmRSS');
    writeFileSync(`/proc/${pid}/clear_refs`, '5'); // the peak (VmHWM) starts again from here
    const saved = await hostCall(
      s,
      `window.__host.invoke('save_file', ${JSON.stringify({ url: server.url(`/files/big?bytes=${BYTES}`), filename: 'big.bin' })})`,
    );
    if (!saved.ok) throw new Error(`the download failed: ${saved.error}`);
    return { idle: idle / 1024, peak: statusKiB(pid, 'VmHWM') / 1024 };
  } finally {
    await shutdown(app);
    home.remove();
  }
}

const server = await startFaultyServer();
const results = [];
try {
  for (let i = 0; i < RUNS; i += 1) results.push(await run(server));
} finally {
  await server.close();
}
const idle = median(results.map((r) => r.idle));
const peak = median(results.map((r) => r.peak));
console.log(
  table([
    [`host memory, 1 GiB download (median of ${RUNS})`, 'idle (RSS MiB)', 'peak (RSS MiB)', 'ratio peak/idle'],
    ['save_file from a local server', idle.toFixed(1), peak.toFixed(1), (peak / idle).toFixed(2)],
  ]),
);
console.log('\nGoal: ratio at most 1.10. Idle is the host with its main window open on the login page.');
