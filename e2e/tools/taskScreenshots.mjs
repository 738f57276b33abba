// Captures the task windows of the real app against the simulator, for looking at after a change:
// training and retraining from an empty project, compression, conversion and benchmarking from the
// demo project's models. Run inside the test desktop with the simulator's environment:
//   scripts/with-desktop.sh node e2e/tools/taskScreenshots.mjs OUT_DIR
import { mkdirSync } from 'node:fs';
import { createWindow, hostCall, rememberedDemoAccount, withApp } from '../lib/app.mjs';
import { settledShot } from '../lib/screenshot.mjs';
import { makeProject, removeTree, serverSettings } from '../lib/server.mjs';
import { selectModel, waitForTree } from '../lib/tree.mjs';

const out = process.argv[2];
if (!out || !process.env.HALYARD_JUPYTER_URL || !process.env.DEMO_EMAIL) {
  console.error('usage: node e2e/tools/taskScreenshots.mjs OUT_DIR (with the simulator environment)');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const shot = (name) => settledShot(out, name);

const project = `task-screens-${process.pid}`;
await makeProject(project);
try {
  await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: project }, async (s) => {
    const main = (await s.handles())[0];
    await s.clickWhenFree('//button[normalize-space()="Train a new model"]', 30000);
    await s.waitFor('the Train window', async () => (await s.handles()).length === 2);
    await s.switchTo((await s.handles()).find((handle) => handle !== main));
    await s.waitForElement('[data-testid="task-page"][data-task="train"]', 30000);
    await s.clickWhenFree('//*[p[normalize-space()="Directory *"]]/following-sibling::*[1]//*[@aria-haspopup="menu"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="coco-mini"]');
    for (const [placeholder, text] of [['Set your model name', 'yolox-demo'], ['512', '640'], ['16', '16'], ['30', '30'], ['Optional', '0.001']]) {
      await s.type(await s.find(`input[placeholder="${placeholder}"]`), text);
    }
    await shot('train-window');
    await s.execute(`document.querySelector('pre')?.scrollIntoView()`);
    await shot('train-window-code');
    await s.switchTo(main);
    await createWindow(s, 'Retrain', '/main/examplecode/retrain');
    await s.waitFor('the Retrain window', async () => (await s.handles()).length === 3);
    await shot('retrain-window');
  });
} finally {
  await removeTree(project);
}

/** Opens task window `label` for the model selected in the main window, shoots it, closes it. */
async function shootTaskWindow(s, label, model, name, fill = async () => {}) {
  const [main] = await s.handles();
  await selectModel(s, model);
  await createWindow(s, label, `/main/examplecode/${label.toLowerCase()}`);
  await s.waitFor(`the ${label} window`, async () => (await s.handles()).length === 2);
  await s.switchTo((await s.handles()).find((handle) => handle !== main));
  await s.waitForElement(`[data-testid="task-page"][data-task="${label.toLowerCase()}"]`, 30000);
  await s.waitFor('the busy cover to go', async () => s.execute(
    `return getComputedStyle(document.querySelector('[data-testid="busy-overlay"]')).visibility === 'hidden'`), 30000);
  await fill();
  // Under Xvfb a new window sometimes keeps showing its first frame until it gets input.
  await s.clickWhenFree('//h1');
  await shot(name);
  await s.execute(`document.querySelector('pre')?.scrollIntoView()`);
  await shot(`${name}-code`);
  await s.switchTo(main);
  await hostCall(s, `window.__host.window.close(${JSON.stringify(label)})`);
  await s.waitFor(`the ${label} window to close`, async () => (await s.handles()).length === 1);
}

await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project' }, async (s) => {
  await waitForTree(s, 'demo-project', 'yolox-s-coco');
  await shootTaskWindow(s, 'Compress', 'yolox-s-coco', 'compress-window', async () => {
    await s.clickWhenFree('button[aria-label="Add a Geometric Median ratio"]');
    for (const [label, text] of [['Geometric Median ratio 1', '0.3'], ['Geometric Median ratio 2', '0.5'], ['L2 Norm ratio 1', '1.5']]) {
      await s.type(await s.waitForElement(`input[aria-label="${label}"]`), text);
    }
  });
  await shootTaskWindow(s, 'Convert', 'yolox-s-coco_PR_GM_0.5', 'convert-window', () =>
    s.waitForElement('input[placeholder="/root/path/directory/*.npy"]'));
  await shootTaskWindow(s, 'Benchmark', 'yolox-s-coco', 'benchmark-window', () =>
    s.waitForElement('//*[@role="combobox"][contains(., "(")]'));
  await shootTaskWindow(s, 'Benchmark', 'Re_yolox-s-coco_PR_L2_0.5', 'benchmark-no-option', () =>
    s.waitForElement('[data-testid="no-benchmark-option"]'));
});
