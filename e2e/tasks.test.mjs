// The training window on the real app against the simulator: opened from the empty-project state,
// filled through its controls, the name checked, and run in a real server terminal; the main
// window then selects the new model. Also a terminal that cannot be made, and the clean-up of
// idle terminals when a task window opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostCall, rememberedDemoAccount, withApp } from './lib/app.mjs';
import { startCuttingProxy } from './lib/cuttingProxy.mjs';
import { startRecordingProxy } from './lib/proxy.mjs';
import { settledShot } from './lib/screenshot.mjs';
import { listing, makeFolder, makeProject, removeTree, serverSettings, terminalNamesButSnapshots } from './lib/server.mjs';
import { treeTitle } from './lib/tree.mjs';
import { visibleWindows, windowGeometry } from './lib/x11.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
const base = () => process.env.HALYARD_JUPYTER_URL.replace(/\/$/, '');
// A folder to write screenshots of the windows' states into, for looking at them.
const shots = process.env.HALYARD_TASK_SHOTS;

const remembered = (projectPath) => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath });

const bodyText = (s) => s.execute('return document.body.innerText');

const terminalNames = terminalNamesButSnapshots;

/**
 * Ends every terminal of the server. The server gives a new terminal the lowest free name, so a
 * terminal left by an earlier test (a picker's shell logs out 10 s after its window closed) would
 * free a name that a new terminal then takes: tests that tell new terminals by name start clean.
 */
async function clearTerminals() {
  for (const name of await terminalNames()) {
    await fetch(`${base()}/api/terminals/${encodeURIComponent(name)}`, { method: 'DELETE' });
  }
  const deadline = Date.now() + 10_000;
  while ((await terminalNames()).length > 0) {
    if (Date.now() > deadline) throw new Error(`terminals still open: ${(await terminalNames()).join(', ')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Opens the Train window from the empty-project state and makes it the session's window. */
async function openTrainWindow(s, project) {
  await s.waitFor(`${project} current`, async () => (await treeTitle(s)) === project, 30000);
  const main = (await s.handles())[0];
  await s.clickWhenFree('//button[normalize-space()="Train a new model"]');
  await s.waitFor('the Train window', async () => (await s.handles()).length === 2);
  const train = (await s.handles()).find((handle) => handle !== main);
  await s.switchTo(train);
  await s.waitForElement('[data-testid="task-page"][data-task="train"]', 30000);
  return { main, train };
}

async function typeInto(s, placeholder, text) {
  const field = await s.waitForElement(`input[placeholder="${placeholder}"]`);
  await s.execute(`document.querySelector('input[placeholder="${placeholder}"]').select()`);
  await s.type(field, text);
}

async function chooseDataset(s, name) {
  await s.clickWhenFree('//*[p[normalize-space()="Directory *"]]/following-sibling::*[1]//*[@aria-haspopup="menu"]');
  await s.clickWhenFree(`//*[@role="menuitem"][normalize-space()="${name}"]`);
}

/** Fills the Train window with a small training named `name` and has the name checked free. */
async function fillTrainForm(s, name) {
  await chooseDataset(s, 'coco-mini');
  for (const [placeholder, text] of [['512', '320'], ['16', '8'], ['30', '2']]) await typeInto(s, placeholder, text);
  await typeInto(s, 'Set your model name', name);
  await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
  await s.waitFor('the free message', async () => (await bodyText(s)).includes('The model will be saved'));
}

const codeText = (s) =>
  s.execute(`return [...document.querySelectorAll('pre')].map((pre) => pre.textContent).join('\\n')`);

test('a training runs from the Train window; the main window then selects the new model', { skip }, async () => {
  const project = `e2e-train-${process.pid}`;
  await makeProject(project);
  await clearTerminals();
  const name = `run-${process.pid}`;
  try {
    await withApp(remembered(project), async (s) => {
      const { main } = await openTrainWindow(s, project);
      // Another run took a name meanwhile.
      await makeFolder(`${project}/Trained models/taken-name`);
      const [id] = await visibleWindows('^Train$');
      assert.deepEqual(
        (({ width, height }) => ({ width, height }))(await windowGeometry(id)),
        { width: 872, height: 800 },
      );

      // The preset brought the server's datasets; the code follows the fields.
      await chooseDataset(s, 'coco-mini');
      await typeInto(s, '512', '320');
      await typeInto(s, '16', '8');
      await typeInto(s, '30', '2');
      await typeInto(s, 'Optional', '0.001');
      await s.waitFor('the code to follow', async () => {
        const code = await codeText(s);
        return code.includes('img_size=320') && code.includes('optimizer=AdamW(lr=0.001),') &&
          code.includes('dataset_root_path="datasets/Object Detection/coco-mini"');
      });
      assert.ok(!(await codeText(s)).includes(process.env.DEMO_PASSWORD), 'the code view masks the password');

      // Run before the name was checked is refused; a check that finds the name free then
      // enables Run again without any edit.
      await typeInto(s, 'Set your model name', name);
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.waitFor('the unchecked message', async () => (await bodyText(s)).includes('Please make sure the ouput folder name is valid.'));
      await s.waitFor('Run disabled by the refusal', async () => (await s.findAll('//button[normalize-space()="Run"][@disabled]')).length === 1);
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the free message', async () => (await bodyText(s)).includes('The model will be saved in the same output folder name.'));
      await s.waitFor('Run enabled by the check', async () => (await s.findAll('//button[normalize-space()="Run"][not(@disabled)]')).length === 1);

      // The check tells a taken name from a free one.
      await typeInto(s, 'Set your model name', 'taken-name');
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the duplicate message', async () => (await bodyText(s)).includes('output model name is duplicated'));
      await typeInto(s, 'Set your model name', name);
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the free message', async () => (await bodyText(s)).includes('The model will be saved in the same output folder name.'));

      const before = await terminalNames();
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      // The stand-in prints the marker; the window closes and the main window selects the model.
      await s.waitFor('the Train window to close', async () => (await s.handles()).length === 1, 30000);
      assert.ok((await terminalNames()).some((t) => !before.includes(t)), 'a terminal was made for the run');
      await s.switchTo(main);
      await s.waitFor('the new model selected', async () =>
        (await s.execute(`return document.querySelector('[data-testid="model-tree"] [aria-selected="true"] .MuiTreeItem-label')?.textContent ?? null`)) === name, 30000);
    });
  } finally {
    await removeTree(project);
  }
});

test('a Train window whose terminal cannot be made stays open and says why', { skip }, async () => {
  const project = `e2e-noterm-${process.pid}`;
  await makeProject(project);
  // The app reaches the simulator through a proxy that refuses to make terminals.
  const proxy = await startRecordingProxy(base(), {
    refuse: ({ method, path }) =>
      method === 'POST' && path === '/api/terminals' ? { status: 403, body: { message: 'Terminals are disabled' } } : null,
  });
  try {
    await withApp({ ...remembered(project), jupyterPort: String(proxy.port) }, async (s) => {
      await openTrainWindow(s, project);
      await chooseDataset(s, 'coco-mini');
      for (const [placeholder, text] of [['512', '320'], ['16', '8'], ['30', '2']]) await typeInto(s, placeholder, text);
      await typeInto(s, 'Set your model name', `noterm-${process.pid}`);
      await s.clickWhenFree('//button[normalize-space()="Check for Validity"]');
      await s.waitFor('the free message', async () => (await bodyText(s)).includes('The model will be saved'));
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.waitFor('the reason', async () =>
        (await bodyText(s)).includes('A server terminal could not be created') && (await bodyText(s)).includes('Terminals are disabled'));
      assert.ok(proxy.requests.some((r) => r.method === 'POST' && r.path === '/api/terminals'));
      assert.equal((await s.handles()).length, 2, 'the window stays open');
    });
  } finally {
    await proxy.close();
    await removeTree(project);
  }
});

test('the GPU picker lists the server\'s GPUs, and its terminal goes once the window has closed', { skip }, async () => {
  const project = `e2e-gpus-${process.pid}`;
  await makeProject(project);
  await clearTerminals();
  try {
    await withApp(remembered(project), async (s) => {
      const before = await terminalNames();
      const { main } = await openTrainWindow(s, project);
      await s.clickWhenFree('//*[p[normalize-space()="GPUs"]]/following-sibling::*[1]//*[@aria-haspopup="menu"]');
      await s.waitFor('two GPUs listed', async () =>
        (await s.findAll('//*[@role="menuitem"][.//p[contains(., "A100")]]')).length === 2, 30000);
      const pickers = (await terminalNames()).filter((t) => !before.includes(t));
      assert.ok(pickers.length >= 1, 'the picker made a terminal of its own');

      // The user closes the window while the picker is open.
      await s.switchTo(main);
      assert.deepEqual(await hostCall(s, `window.__host.window.close('Train')`), { ok: true, value: null });
      await s.waitFor('the Train window to close', async () => (await s.handles()).length === 1);
      await s.waitFor('the picker\'s terminal to go', async () => {
        const now = await terminalNames();
        return pickers.every((t) => !now.includes(t));
      }, 30000);
    });
  } finally {
    await removeTree(project);
  }
});

test('opening a task window deletes only the terminals idle for more than a day', { skip }, async () => {
  const project = `e2e-idle-${process.pid}`;
  await makeProject(project);
  const make = async () => (await (await fetch(`${base()}/api/terminals`, { method: 'POST' })).json()).name;
  const old = await make();
  const recent = await make();
  // The app sees the server through a proxy that dates one terminal two days back.
  const proxy = await startRecordingProxy(base(), {
    // The main window reads its project through a terminal socket of its own, as without a proxy.
    passUpgrades: true,
    rewrite: ({ method, path }, json) =>
      method === 'GET' && path === '/api/terminals' && Array.isArray(json)
        ? json.map((t) => (t.name === old ? { ...t, last_activity: new Date(Date.now() - 2 * 86_400_000).toISOString() } : t))
        : json,
  });
  try {
    await withApp({ ...remembered(project), jupyterPort: String(proxy.port) }, async (s) => {
      await openTrainWindow(s, project);
      await s.waitFor('the old terminal to go', async () => !(await terminalNames()).includes(old), 30000);
      assert.ok((await terminalNames()).includes(recent), 'a recent terminal stays');
      assert.deepEqual(
        proxy.requests.filter((r) => r.method === 'DELETE' && r.path.startsWith('/api/terminals/')).map((r) => r.path),
        [`/api/terminals/${old}`],
      );
    });
  } finally {
    await proxy.close();
    await fetch(`${base()}/api/terminals/${recent}`, { method: 'DELETE' });
    await removeTree(project);
  }
});

test('a run that fails on the server keeps its window open, shows its error and can run again; the main window hears nothing', { skip }, async () => {
  const project = `e2e-runfails-${process.pid}`;
  await makeProject(project);
  try {
    // The toolkit refuses this account, so the script ends before it makes any folder.
    await withApp({ ...remembered(project), password: 'not-the-password' }, async (s) => {
      await s.waitFor(`${project} current`, async () => (await treeTitle(s)) === project, 30000);
      await s.execute(`
        window.__events = [];
        for (const name of ['refresh-contents', 'change-selected-model'])
          window.__host.event.listen(name, () => window.__events.push(name));`);
      const { main, train } = await openTrainWindow(s, project);
      await fillTrainForm(s, `runfails-${process.pid}`);
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      const problem = await s.waitFor('the run\'s error', async () =>
        s.execute(`return document.querySelector('[data-testid="run-problems"]')?.textContent ?? null`), 30000);
      assert.match(problem, /The run ended with exit status 1 before it made its output\. Its last lines:/);
      assert.match(problem, /AuthenticationError/);
      assert.ok(!problem.includes('not-the-password'), 'the script and its password are not shown');
      if (shots) await settledShot(shots, 'train-run-failed');
      // Past the 15 s that once closed the window: it stays, and Run can be pressed again.
      await new Promise((resolve) => setTimeout(resolve, 16_000));
      assert.equal((await s.handles()).length, 2, 'the window stays');
      await s.waitForElement('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      assert.deepEqual(await s.execute('return window.__events'), []);
      await s.switchTo(train);
    });
  } finally {
    await removeTree(project);
  }
});

test('a run whose script frame is lost with its connection stays open and says it may not have started', { skip }, async () => {
  const project = `e2e-cut-${process.pid}`;
  await makeProject(project);
  const proxy = await startCuttingProxy(base(), "python - <<'EOF'");
  try {
    await withApp({ ...remembered(project), jupyterPort: String(proxy.port) }, async (s) => {
      await openTrainWindow(s, project);
      await fillTrainForm(s, `cut-${process.pid}`);
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      const problem = await s.waitFor('the notice', async () =>
        s.execute(`return document.querySelector('[data-testid="run-problems"]')?.textContent ?? null`), 30000);
      assert.equal(proxy.cuts, 1, 'the script frame was dropped');
      assert.match(problem, /The run may not have started: the connection to its terminal (closed \(code \d+(: .*)?\)|failed \(.+\)) before anything came back from it\./);
      assert.ok(!/code 0\b/.test(problem), `a real close code: ${problem}`);
      await new Promise((resolve) => setTimeout(resolve, 16_000));
      assert.equal((await s.handles()).length, 2, 'the window stays');
      await s.waitForElement('//button[normalize-space()="Run"][not(@disabled)]');
      assert.ok(!((await listing(`${project}/Trained models`)) ?? []).includes(`cut-${process.pid}`), 'nothing ran');
    });
  } finally {
    await proxy.close();
    await removeTree(project);
  }
});
