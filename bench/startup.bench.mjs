// Start-up benchmark: time from process start to the first effect of the page's script, and the
// memory of the whole process tree (host + WebKit processes) with 1 and 3 windows, for the app
// and for a bare WebKitGTK window built with the same toolchain, measured side by side in one run.
// Run inside scripts/with-desktop.sh (see bench/run.sh).
import { setTimeout as delay } from 'node:timers/promises';
import { binary, createWindow, launch, makeHome, pathname, shutdown } from '../e2e/lib/app.mjs';
import { bareWindows as bare, measureUntilMarker, median, processTree, table, treePssMiB, waitUntilGone } from './lib.mjs';

// A start varies by some 40 ms from run to run on either side (the web process's launch above all),
// a sixth of the whole, so the medians need more runs than the memory figures would; an even
// number, so that either order of the sides below comes as often.
const RUNS = Number(process.env.BENCH_RUNS ?? 12);
const SETTLE_MS = 3000;

async function appOneWindow() {
  const home = makeHome();
  try {
    return await measureUntilMarker(binary, [], home.env, home.settingsFile, SETTLE_MS);
  } finally {
    home.remove();
  }
}

const bareWindows = (count) => bare(count, SETTLE_MS);

/** The app with its main window and two task windows, opened through the host as the UI does. */
async function appThreeWindows() {
  const home = makeHome();
  const app = await launch(home);
  try {
    const s = app.session;
    await s.waitFor('the login page', async () => (await pathname(s)) === '/login');
    await createWindow(s, 'Train', '/main/examplecode/train');
    await createWindow(s, 'Compress', '/main/examplecode/compress');
    await s.waitFor('three windows', async () => (await s.handles()).length === 3);
    await delay(SETTLE_MS);
    // The driver's own process is not part of the app.
    return { pss: treePssMiB(app.driver.child.pid) - treePssMiB(app.driver.child.pid, { shallow: true }) };
  } finally {
    const tree = processTree(app.driver.child.pid);
    await shutdown(app);
    await waitUntilGone(tree);
    home.remove();
  }
}

const results = { app1: [], bare1: [], app3: [], bare3: [] };
const measures = {
  app1: appOneWindow,
  bare1: () => bareWindows(1),
  app3: appThreeWindows,
  bare3: () => bareWindows(3),
};
for (let run = 0; run < RUNS; run += 1) {
  // Alternate so that drift of the machine hits both sides alike, and swap the order every other
  // run so that each side follows each kind of run as often (a start right after a three-window
  // run meets another state of the machine than one right after a one-window run).
  const order = run % 2 === 0 ? ['app1', 'bare1', 'app3', 'bare3'] : ['bare1', 'app1', 'bare3', 'app3'];
  for (const key of order) results[key].push(await measures[key]());
}

const m = (list, key) => median(list.map((r) => r[key]));
const rows = [
  ['measure (median of ' + RUNS + ')', 'app', 'bare WebKitGTK', 'ratio app/bare'],
  ['start to first page script (ms)', m(results.app1, 'firstScriptMs').toFixed(0), m(results.bare1, 'firstScriptMs').toFixed(0),
    (m(results.app1, 'firstScriptMs') / m(results.bare1, 'firstScriptMs')).toFixed(2)],
  ['memory, 1 window (PSS MiB)', m(results.app1, 'pss').toFixed(1), m(results.bare1, 'pss').toFixed(1),
    (m(results.app1, 'pss') / m(results.bare1, 'pss')).toFixed(2)],
  ['memory, 3 windows (PSS MiB)', m(results.app3, 'pss').toFixed(1), m(results.bare3, 'pss').toFixed(1),
    (m(results.app3, 'pss') / m(results.bare3, 'pss')).toFixed(2)],
];
console.log(table(rows));
console.log('\nThe app\'s first page script is observed as its settings file appearing (the UI\'s first act);');
console.log('the bare window\'s as the file its inline script asks for. 3-window app figures run under WebDriver.');
