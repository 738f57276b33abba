// Captures the training and retraining windows of the real app against the simulator, for looking
// at after a change. Run inside the test desktop with the simulator's environment:
//   scripts/with-desktop.sh node e2e/tools/taskScreenshots.mjs OUT_DIR
import { mkdirSync } from 'node:fs';
import { createWindow, rememberedDemoAccount, withApp } from '../lib/app.mjs';
import { settledShot } from '../lib/screenshot.mjs';
import { makeProject, removeTree, serverSettings } from '../lib/server.mjs';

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
