// Seven-window memory: the app signed in against the simulator with every window it can have open
// at once (main, the five task windows, visualization), each showing its page, against a bare
// WebKitGTK process with seven windows, side by side in one run (PSS of the whole process tree).
// Run through bench/windowsMemory.sh (it starts the simulator). BENCH_RUNS runs (default 3).
import { setTimeout as delay } from 'node:timers/promises';
import { createWindow, launch, makeHome, pathname, rememberedDemoAccount, shutdown } from '../e2e/lib/app.mjs';
import { serverSettings } from '../e2e/lib/server.mjs';
import { bareWindows, median, table, treePssMiB } from './lib.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const SETTLE_MS = 5000;
const WINDOWS = [
  ['Train', '/main/examplecode/train'],
  ['Retrain', '/main/examplecode/retrain'],
  ['Compress', '/main/examplecode/compress'],
  ['Convert', '/main/examplecode/convert'],
  ['Benchmark', '/main/examplecode/benchmark'],
  ['Visualization', '/main/visualization'],
];

async function appSevenWindows() {
  const home = makeHome();
  home.writeSettings({ ...rememberedDemoAccount(), ...serverSettings() });
  const app = await launch(home);
  try {
    const s = app.session;
    await s.waitFor('the main window', async () => (await pathname(s)).startsWith('/main'), 60000);
    for (const [label, route] of WINDOWS) await createWindow(s, label, route);
    await s.waitFor('seven windows', async () => (await s.handles()).length === 7);
    // Every window past its splash: its own page is drawn.
    for (const handle of await s.handles()) {
      await s.switchTo(handle);
      await s.waitFor('the page of a window', async () => {
        const here = await pathname(s);
        return here !== '/' && here !== '/login';
      }, 30000);
    }
    await delay(SETTLE_MS);
    // The driver's own process is not part of the app.
    const pid = app.driver.child.pid;
    return treePssMiB(pid) - treePssMiB(pid, { shallow: true });
  } finally {
    await shutdown(app);
    home.remove();
  }
}

const app = [];
const bareRuns = [];
for (let run = 0; run < RUNS; run += 1) {
  // Alternate so that drift of the machine hits both sides alike.
  app.push(await appSevenWindows());
  bareRuns.push((await bareWindows(7, SETTLE_MS)).pss);
}
console.log(table([
  ['measure (median of ' + RUNS + ')', 'app', 'bare WebKitGTK', 'ratio app/bare'],
  ['memory, 7 windows (PSS MiB)', median(app).toFixed(1), median(bareRuns).toFixed(1), (median(app) / median(bareRuns)).toFixed(2)],
]));
console.log('\nApp: signed in, main window with the demo project, five task windows and the visualization window.');
