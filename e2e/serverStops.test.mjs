// Task windows while the GPU server goes away, on the real app against a simulator instance of the
// test's own (the run's shared one must stay up): a Train window opened while the server is
// stopped says that it cannot be reached, in its dataset picker and its name check, and gets the
// datasets once the server is back; a run whose server is killed just after its script was typed
// keeps its window and says that the run may not have started, and why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { createWindow, rememberedDemoAccount, withApp } from './lib/app.mjs';
import { startWatchingProxy } from './lib/cuttingProxy.mjs';
import { startOwnServer } from './lib/ownServer.mjs';
import { settledShot } from './lib/screenshot.mjs';
import { waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
// A folder to write screenshots of the windows' states into, for looking at them.
const shots = process.env.HALYARD_TASK_SHOTS;

const PROJECT = 'demo-project';
const MODEL = 'yolox-s-coco';
const EMPTY = 'Dataset folder is empty.';
const DATASET_PICKER = '//*[p[normalize-space()="Directory *"]]/following-sibling::*[1]//*[@aria-haspopup="menu"]';

const bodyText = (s) => s.execute('return document.body.innerText');
const menuText = (s) => s.execute(`return document.querySelector('[role="menu"]')?.innerText ?? null`);

/** Opens the Train window through the host, as the new-task menu does, and switches to it. */
async function openTrainWindow(s) {
  const [main] = await s.handles();
  assert.deepEqual(await createWindow(s, 'Train', '/main/examplecode/train'), { ok: true, value: null });
  const train = await s.waitFor('the Train window', async () => (await s.handles()).find((h) => h !== main), 30000);
  await s.switchTo(train);
  await s.waitForElement('[data-testid="task-page"][data-task="train"]', 30000);
  return { main, train };
}

async function typeInto(s, placeholder, text) {
  const field = await s.waitForElement(`input[placeholder="${placeholder}"]`);
  await s.execute(`document.querySelector('input[placeholder="${placeholder}"]').select()`);
  await s.type(field, text);
}

/** Opens the dataset picker, waits for `check(menu text)` and closes the menu with Escape. */
async function readPicker(s, what, check, ms = 15000) {
  await s.clickWhenFree(DATASET_PICKER);
  try {
    return await s.waitFor(what, async () => {
      const text = await menuText(s);
      return text !== null && check(text) && text;
    }, ms);
  } finally {
    await s.press('Escape');
    await s.waitFor('the menu closed', async () => (await menuText(s)) === null);
  }
}

/** The status in the record of training `name` in the server's workspace; null without one. */
function recordStatus(server, name) {
  try {
    return JSON.parse(readFileSync(path.join(server.workspace, PROJECT, 'Trained models', name, 'metadata.json'), 'utf8')).status;
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

const settings = (server) => ({ ...rememberedDemoAccount(), ...server.settings, projectPath: PROJECT });

test('a Train window opened while the server is stopped says it cannot be reached, and lists the datasets once it is back', { skip }, async () => {
  const server = await startOwnServer();
  try {
    await withApp(settings(server), async (s) => {
      await waitForTree(s, PROJECT, MODEL);
      await server.stop();
      await openTrainWindow(s);

      const down = await readPicker(s, 'the picker to say why it lists nothing', (text) => text.includes('could not be read'));
      assert.match(down, /The datasets could not be read, as the server does not answer \(.+\)\. They are listed here once it does\./);
      assert.ok(!down.includes(EMPTY), `not "${EMPTY}": ${down}`);

      await typeInto(s, 'Set your model name', `down-${process.pid}`);
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the check to say it cannot check', async () =>
        /The name could not be checked, as the server does not answer \(.+\)\. Try again once it does\./.test(await bodyText(s)));
      assert.ok(!(await bodyText(s)).includes('The model will be saved'), 'the name is not said to be free');
      if (shots) {
        await s.clickWhenFree(DATASET_PICKER);
        await s.waitFor('the menu open', async () => (await menuText(s)) !== null);
        await settledShot(shots, 'train-window-server-down');
        await s.press('Escape');
        await s.waitFor('the menu closed', async () => (await menuText(s)) === null);
      }

      // The server comes back on the same address; the window is not reopened.
      await server.start();
      const up = await readPicker(s, 'the datasets listed', (text) => text.includes('coco-mini'), 60000);
      assert.ok(!up.includes('could not be read'), up);
      await s.clickWhenFree(DATASET_PICKER);
      await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="coco-mini"]');
      await s.waitFor('the dataset chosen', async () =>
        s.execute(`return [...document.querySelectorAll('[data-testid="picker-text"]')].some((t) => t.textContent === 'coco-mini')`));
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the name checked free', async () =>
        (await bodyText(s)).includes('The model will be saved in the same output folder name.'), 30000);
    });
  } finally {
    await server.remove();
  }
});

test('a run whose server is killed 0.3 s after its script was typed keeps its window and says it may not have started', { skip }, async () => {
  const server = await startOwnServer();
  const name = `killed-${process.pid}`;
  let killing = null;
  // The app reaches the server through a relay that tells when the script is sent, and holds it
  // back until the server is killed 0.3 s later: the app has typed the script, the server never
  // answers it, however fast a run would have made its output.
  const proxy = await startWatchingProxy(
    server.url,
    "python - <<'EOF'",
    () => (killing ??= new Promise((resolve) => setTimeout(resolve, 300)).then(() => server.kill())),
    { hold: true },
  );
  try {
    await withApp({ ...settings(server), jupyterPort: String(proxy.port) }, async (s) => {
      await waitForTree(s, PROJECT, MODEL);
      const { train } = await openTrainWindow(s);
      await s.clickWhenFree(DATASET_PICKER);
      await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="coco-mini"]');
      for (const [placeholder, text] of [['512', '320'], ['16', '8'], ['30', '2']]) await typeInto(s, placeholder, text);
      await typeInto(s, 'Set your model name', name);
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the free message', async () => (await bodyText(s)).includes('The model will be saved'));
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');

      const problem = await s.waitFor('the notice', async () =>
        s.execute(`return document.querySelector('[data-testid="run-problems"]')?.textContent ?? null`), 30000);
      assert.ok(killing, 'the script went through the relay');
      await killing;
      // The server went without a word: no close frame came, which RFC 6455 numbers 1006.
      assert.match(problem, /The run may not have started: the connection to its terminal (closed \(code 1006\)|failed \(.+\)) before anything came back from it\./);
      if (shots) await settledShot(shots, 'train-run-server-killed');
      // Past the 15 s after which a silent run's window once closed: it stays, and Run is offered again.
      await new Promise((resolve) => setTimeout(resolve, 16_000));
      assert.ok((await s.handles()).includes(train), 'the window stays');
      await s.waitForElement('//button[normalize-space()="Run"][not(@disabled)]');
      assert.notEqual(recordStatus(server, name), 'completed', 'the run did not get through');
    });
  } finally {
    await proxy.close();
    await server.remove();
  }
});
