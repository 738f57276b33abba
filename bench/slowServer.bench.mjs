// Slow-server benchmark: the real app against the simulator behind a proxy that holds every
// request BENCH_DELAY_MS (default 5000) before passing it on.
//   1. The demo project: after the first load, BENCH_OBSERVE_S seconds (default 120) of a user
//      who clicks the tree's header every 10 s (the Select Project Folder dialog must open, and is
//      closed again) while the timer refreshes run. Reported: the share of that time the blocking
//      overlay and the background bar are up, and how many clicks reached their target.
//   2. A synthetic project of BENCH_MODELS models (default 300; 0 skips it): the time of the first
//      load (under the overlay), then of one background refresh ("refresh-contents", as a finished
//      task asks for it), with the requests of each. The user clicks during that refresh as in 1.
// Run through bench/slowServer.sh (it starts the simulator and makes the synthetic project).
// HALYARD_BINARY picks the build to measure, so two builds can be compared figure by figure.
import { readFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { hostCall, launch, makeHome, pathname, rememberedDemoAccount, shutdown } from '../e2e/lib/app.mjs';
import { startRecordingProxy } from '../e2e/lib/proxy.mjs';
import { serverSettings } from '../e2e/lib/server.mjs';
import { treeTitle } from '../e2e/lib/tree.mjs';
import { table } from './lib.mjs';

const DELAY_MS = Number(process.env.BENCH_DELAY_MS ?? 5000);
const OBSERVE_S = Number(process.env.BENCH_OBSERVE_S ?? 120);
const MODELS = Number(process.env.BENCH_MODELS ?? 300);
const CLICK_EVERY_MS = 10_000;
const SYNTHETIC = process.env.SYNTHETIC_PROJECT_MODULE;

const step = (text) => console.error(`[${new Date().toISOString().slice(11, 19)}] ${text}`);

const dialog = '//*[@role="dialog"][.//*[normalize-space()="Select Project Folder"]]';

// Adds up, in the page, how long the blocking overlay and the background bar are on screen.
const installMeter = `
  const seen = { overlayMs: 0, barMs: 0, totalMs: 0, last: performance.now() };
  window.__meter = seen;
  const visible = (element) => {
    if (!element) return false;
    const style = getComputedStyle(element);
    return style.visibility !== 'hidden' && style.opacity !== '0' && style.display !== 'none';
  };
  setInterval(() => {
    const now = performance.now();
    const step = now - seen.last;
    seen.last = now;
    seen.totalMs += step;
    if (visible(document.querySelector('[data-testid="busy-overlay"]'))) seen.overlayMs += step;
    if (document.querySelector('[data-testid="background-refresh"]')) seen.barMs += step;
  }, 50);`;

const readMeter = (s) => s.execute('return window.__meter');
const overlayUp = (s) =>
  s.execute(`const o = document.querySelector('[data-testid="busy-overlay"]');
    return !!o && getComputedStyle(o).visibility !== 'hidden' && getComputedStyle(o).opacity !== '0';`);
const barUp = (s) => s.execute(`return !!document.querySelector('[data-testid="background-refresh"]')`);
// Builds without the background bar showed the blocking overlay for every refresh.
const refreshing = async (s) => (await barUp(s)) || (await overlayUp(s));

/** One user click on the tree's header: whether the dialog opened within 5 s, and how fast. */
async function userClick(s) {
  const started = Date.now();
  try {
    await s.click(await s.find('[data-testid="model-tree"] button'));
    await s.waitForElement(dialog, 5000);
    const ms = Date.now() - started;
    await s.execute(`document.querySelector('[role="dialog"] button[aria-label="close"], [role="dialog"] button[aria-label="Close"]')?.click()`);
    await s.waitFor('the dialog to close', async () => (await s.findAll(dialog)).length === 0, 10000).catch(async () => {
      await s.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
    });
    return { ok: true, ms };
  } catch {
    return { ok: false, ms: Date.now() - started };
  }
}

async function startApp(port, projectPath) {
  const home = makeHome();
  home.writeSettings({ ...rememberedDemoAccount(), ...serverSettings(), jupyterPort: String(port), projectPath });
  const app = await launch(home, { recordExit: true });
  const s = app.session;
  await s.waitFor('the main window', async () => (await pathname(s)).startsWith('/main'), 60000);
  await s.execute(installMeter);
  return { app, home, s };
}

async function stopApp(run, failed) {
  const { app, home } = run;
  run.stopped = true;
  if (failed) {
    // What the app and its driver said, and how the app ended, to tell a crash from a slow page.
    console.error(app.driver.log.join('').slice(-12000));
    console.error(`app exit status: ${readExit(home)}`);
  }
  await shutdown(app).catch(() => undefined);
  home.remove();
}

function readExit(home) {
  try {
    return readFileSync(home.exitStatusFile, 'utf8').trim();
  } catch {
    return 'still running';
  }
}

async function waitForModels(s, project, ms) {
  await s.waitFor(`the tree of ${project}`, async () => {
    if ((await treeTitle(s)) !== project) return false;
    return s.execute(`return document.querySelectorAll('[data-testid="model-tree"] [role="group"] [role="treeitem"]').length > 0`);
  }, ms);
}

async function demoProject(proxy) {
  step(`demo project, ${DELAY_MS} ms per request`);
  const run = await startApp(proxy.port, 'demo-project');
  const { s } = run;
  try {
    const started = Date.now();
    await waitForModels(s, 'demo-project', 10 * 60_000);
    const firstLoadS = (Date.now() - started) / 1000;
    step(`demo project loaded in ${firstLoadS.toFixed(1)} s; observing ${OBSERVE_S} s`);
    const before = await readMeter(s);
    const requestsBefore = proxy.requests.length;
    const clicks = [];
    const end = Date.now() + OBSERVE_S * 1000;
    while (Date.now() < end) {
      clicks.push(await userClick(s));
      await delay(Math.max(0, Math.min(CLICK_EVERY_MS, end - Date.now())));
    }
    const after = await readMeter(s);
    const total = after.totalMs - before.totalMs;
    return {
      firstLoadS,
      overlayShare: (after.overlayMs - before.overlayMs) / total,
      barShare: (after.barMs - before.barMs) / total,
      clicks,
      requests: proxy.requests.length - requestsBefore,
    };
  } catch (error) {
    await stopApp(run, true);
    throw error;
  } finally {
    if (!run.stopped) await stopApp(run);
  }
}

async function largeProject(proxy, projectPath) {
  const run = await startApp(proxy.port, projectPath);
  const { s } = run;
  try {
    let started = Date.now();
    let requestsBefore = proxy.requests.length;
    await waitForModels(s, projectPath, 30 * 60_000);
    await s.waitFor('the first load to end', async () => !(await overlayUp(s)), 30 * 60_000);
    const first = { s: (Date.now() - started) / 1000, requests: proxy.requests.length - requestsBefore };
    step(`${projectPath} loaded in ${first.s.toFixed(0)} s; asking for a refresh`);

    // A background refresh as a finished task window asks for it; the user clicks while it runs.
    await hostCall(s, "window.__host.event.emit('refresh-contents')");
    await s.waitFor('a background refresh', () => refreshing(s), 60_000);
    started = Date.now();
    step('background refresh started');
    requestsBefore = proxy.requests.length;
    const meterBefore = await readMeter(s);
    const clicks = [];
    while (await refreshing(s)) {
      clicks.push(await userClick(s));
      await delay(CLICK_EVERY_MS);
      if (Date.now() - started > 30 * 60_000) throw new Error('the background refresh did not end in 30 minutes');
    }
    const meterAfter = await readMeter(s);
    return {
      first,
      refresh: {
        s: (Date.now() - started) / 1000,
        requests: proxy.requests.length - requestsBefore,
        overlayShare: (meterAfter.overlayMs - meterBefore.overlayMs) / (meterAfter.totalMs - meterBefore.totalMs),
      },
      clicks,
    };
  } catch (error) {
    await stopApp(run, true);
    throw error;
  } finally {
    if (!run.stopped) await stopApp(run);
  }
}

const percent = (share) => `${(share * 100).toFixed(1)} %`;
const clickText = (clicks) => {
  const ok = clicks.filter((c) => c.ok);
  const slowest = ok.length ? Math.max(...ok.map((c) => c.ms)) : 0;
  return `${ok.length} of ${clicks.length} opened the dialog${ok.length ? ` (slowest ${slowest} ms)` : ''}`;
};

const proxy = await startRecordingProxy(process.env.HALYARD_JUPYTER_URL, { delayMs: DELAY_MS });
try {
  const rows = [['figure', 'value']];
  const demo = await demoProject(proxy);
  const shown = (from) => console.log(table([rows[0], ...rows.slice(from)]));
  rows.push(
    [`demo project: first load (${DELAY_MS} ms per request)`, `${demo.firstLoadS.toFixed(1)} s`],
    [`demo project: blocking overlay up, ${OBSERVE_S} s after the first load`, percent(demo.overlayShare)],
    ['demo project: background bar up, same time', percent(demo.barShare)],
    ['demo project: requests in that time', demo.requests],
    ['demo project: user clicks', clickText(demo.clicks)],
  );
  // Each part is shown as soon as it is measured: the large project takes many minutes.
  shown(1);
  if (MODELS > 0) {
    if (!SYNTHETIC) throw new Error('SYNTHETIC_PROJECT_MODULE is not set; run bench/slowServer.sh.');
    const { createSyntheticProject } = await import(SYNTHETIC);
    const trained = Math.round((MODELS * 2) / 3);
    const project = createSyntheticProject(process.env.WORKSPACE_DIR, `slow-${MODELS}`, {
      trained,
      compressed: MODELS - trained,
      conversionsPerModel: 2,
    });
    step(`${MODELS}-model project made`);
    const large = await largeProject(proxy, project.projectPath);
    rows.push(
      [`${MODELS} models: first load`, `${large.first.s.toFixed(0)} s, ${large.first.requests} requests`],
      [`${MODELS} models: one background refresh`, `${large.refresh.s.toFixed(0)} s, ${large.refresh.requests} requests`],
      [`${MODELS} models: blocking overlay up during it`, percent(large.refresh.overlayShare)],
      [`${MODELS} models: user clicks during it`, clickText(large.clicks)],
    );
    shown(6);
  }
  console.log(`\nSlow server (${process.env.HALYARD_BINARY ?? 'build/host/halyard'})`);
  console.log(table(rows));
} finally {
  await proxy.close();
}
