// Captures the visualization window (each chart kind, a line and a bar tooltip) and the welcome
// page with the first-use guide, from the real app against the simulator, for looking at after a
// change. Run inside the test desktop with the simulator's environment:
//   scripts/with-desktop.sh node e2e/tools/visualizationScreenshots.mjs OUT_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import {
  createWindow,
  demoAccount,
  hostCall,
  launch,
  makeHome,
  rememberedDemoAccount,
  shutdown,
  signIn,
  waitForPath,
  withApp,
} from '../lib/app.mjs';
import { serverSettings } from '../lib/server.mjs';
import { waitForTree } from '../lib/tree.mjs';
import { visibleWindows } from '../lib/x11.mjs';

const out = process.argv[2];
if (!out || !process.env.HALYARD_JUPYTER_URL || !process.env.DEMO_EMAIL) {
  console.error('usage: node e2e/tools/visualizationScreenshots.mjs OUT_DIR (with the simulator environment)');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

/** One window's picture (the whole screen without a title) once it has settled. */
async function shot(title, name) {
  // The visualization window adds the name of the model it shows to its title.
  const id = title === null ? 'root' : (await visibleWindows(`^${title}( —.*)?$`)).at(-1);
  let last = null;
  let same = 0;
  for (let i = 0; i < 20 && same < 2; i += 1) {
    await delay(600);
    const frame = execFileSync('import', ['-window', id, 'png:-']);
    same = last !== null && frame.equals(last) ? same + 1 : 0;
    last = frame;
  }
  writeFileSync(path.join(out, `${name}.png`), last);
  console.log(`${name}.png`);
}

/** Moves the pointer to the centre of the first element the script returns, as a user would. */
async function hover(s, findScript, dx = 0, dy = 0) {
  const at = await s.execute(`const el = (() => { ${findScript} })(); if (!el) return null;
    if (el.getBoundingClientRect().bottom > innerHeight || el.getBoundingClientRect().top < 0) el.scrollIntoView({ block: 'center' });
    const r = el.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
  if (!at) throw new Error(`nothing to hover: ${findScript}`);
  await s.cmd('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x: at.x + dx, y: at.y + dy, duration: 0 },
      { type: 'pointerMove', origin: 'viewport', x: at.x + dx + 1, y: at.y + dy, duration: 100 },
    ] }],
  });
}

const scrollTo = (s, selector) =>
  s.execute(`document.querySelector('${selector}')?.scrollIntoView({ block: 'start' })`);

async function selectModel(s, name) {
  await s.clickWhenFree(`//*[@data-testid="model-tree"]//*[contains(@class, "MuiTreeItem-label")][normalize-space()="${name}"]`);
  await delay(500);
}

await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project' }, async (s) => {
  await waitForTree(s, 'demo-project', 'yolox-s-coco');
  await selectModel(s, 'yolox-s-coco');
  const main = (await s.handles())[0];
  await createWindow(s, 'Visualization', '/main/visualization', 872, 800, 800);
  const visualization = await s.waitFor('the window', async () => (await s.handles()).find((h) => h !== main));
  await s.switchTo(visualization);
  await s.waitForElement('[data-testid="chart-loss"] svg', 30000);
  await shot('Visualization', 'vis-trained-lines');
  // A point of the validation curve: its series highlighted, the tooltip at its right.
  await hover(s, `return document.querySelectorAll('[data-testid="chart-loss"] svg circle')[40]`);
  await shot('Visualization', 'vis-line-tooltip');
  await hover(s, `return document.querySelector('[data-testid="chart-loss"] svg g text')`, 0, 0);
  await scrollTo(s, '[data-testid="section-benchmark"]');
  await shot('Visualization', 'vis-trained-latency-by-devices');

  await s.switchTo(main);
  await selectModel(s, 'yolox-s-coco_PR_GM_0.5');
  await hostCall(s, "window.__host.event.emit('visual_sync-data')");
  await s.switchTo(visualization);
  await s.waitForElement('[data-testid="chart-size"] svg', 30000);
  await scrollTo(s, '[data-testid="section-compress"]');
  await shot('Visualization', 'vis-compress-tabs-bars');
  await hover(s, `return document.querySelector('[data-testid="chart-parameters"] rect[data-testid^="bar.item."]')`);
  await shot('Visualization', 'vis-bar-tooltip');
  await scrollTo(s, '[data-testid="chart-parameters"]');
  await shot('Visualization', 'vis-compress-parameters');
  await scrollTo(s, '[data-testid="section-benchmark"]');
  await shot('Visualization', 'vis-latency-views');
  await hover(s, `return document.querySelector('[data-testid="chart-latency-by-device"] rect[data-testid^="bar.item."]')`);
  await shot('Visualization', 'vis-latency-tooltip');
});

// The welcome page at a first login, with the guide; then its second slide; then the page alone.
const home = makeHome();
try {
  const app = await launch(home);
  try {
    const s = app.session;
    await waitForPath(s, '/login', 30000);
    await signIn(s, demoAccount());
    await waitForPath(s, '/main/guide', 30000);
    await s.waitForElement('[data-testid="first-use-guide"]');
    await shot(null, 'welcome-guide-slide-1');
    await s.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="Next"]');
    await shot(null, 'welcome-guide-slide-2');
    await s.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="Next"]');
    await shot(null, 'welcome-guide-slide-3');
    await s.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="Close"]');
    await delay(500);
  } finally {
    await shutdown(app);
  }
} finally {
  home.remove();
}
await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project' }, async (s) => {
  await waitForPath(s, '/main/list', 30000);
  await s.clickWhenFree('a[href="/main/guide"]');
  await s.waitForElement('[data-testid="package-version"]', 30000);
  await shot('Halyard', 'welcome-page');
});
