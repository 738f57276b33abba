// Accessibility, measured: the axe-core engine runs on every screen and dialog of every window of the
// real app against the simulator (sign-in, set-up dialogs, the welcome page and its guide, the
// model tree with each kind of detail view and its menus and dialogs, each task window, the
// visualization window). A violation of impact "serious" or "critical" fails the screen.
// With HALYARD_AXE_REPORT naming a file, every screen's findings (all impacts) are appended to it as
// JSON lines, for the record.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import { closeFirstUseGuide, createWindow, rememberedDemoAccount, signIn, withApp } from './lib/app.mjs';
import { Audit } from './lib/axe.mjs';
import { chartById, readCharts } from './lib/charts.mjs';
import { serverSettings } from './lib/server.mjs';
import { selectModel, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
const report = process.env.HALYARD_AXE_REPORT;

const PROJECT = 'demo-project';
const TRAINED = 'yolox-s-coco';
const COMPRESSED = 'yolox-s-coco_PR_GM_0.5';
const IN_PROGRESS = 'yolox-s-coco_PR_L2_0.7';
// A model with no completed conversion: Benchmark asks for the device first.
const UNCONVERTED = 'Re_yolox-s-coco_PR_L2_0.5';

const signedIn = () => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: PROJECT });
const bodyText = (s) => s.execute('return document.body.innerText');
const noDialog = (s) => s.waitFor('the dialog to close', async () => (await s.findAll('[role="dialog"]')).length === 0);

const audits = [];

/** A fresh audit whose findings go into the report when the file ends. */
function audit() {
  const a = new Audit();
  audits.push(a);
  return a;
}

after(() => {
  if (!report) return;
  for (const { screens } of audits) {
    for (const entry of screens) appendFileSync(report, `${JSON.stringify(entry)}\n`);
  }
});

const assertClean = (a) => assert.deepEqual(a.blocking(), []);

test('sign-in screens', { skip }, async () => {
  const a = audit();
  await withApp(null, async (s) => {
    await s.waitForElement('[data-testid="login-page"]');
    await a.check(s, 'login');
    await signIn(s, { email: process.env.DEMO_EMAIL, password: 'not-the-password' });
    await s.waitFor('the refusal', async () => (await bodyText(s)).includes('Invalid email or password.'));
    await a.check(s, 'login, sign-in refused');
  });
  assertClean(a);
});

test('first sign-in: the first-use guide, the welcome page, the server set-up dialog', { skip }, async () => {
  const a = audit();
  await withApp({ isFirstLogin: true }, async (s) => {
    await signIn(s, { email: process.env.DEMO_EMAIL, password: process.env.DEMO_PASSWORD });
    await s.waitForElement('[data-testid="first-use-guide"]', 30000);
    await a.check(s, 'first-use guide');
    await closeFirstUseGuide(s);
    await s.waitForElement('[data-testid="welcome-page"]');
    await a.check(s, 'welcome page');
    await s.clickWhenFree('a[href="/main/list"]');
    await s.waitForElement('input[name="ip"]');
    await a.check(s, 'server set-up dialog (first use)');
    await s.type(await s.find('input[name="ip"]'), 'not a host');
    await a.check(s, 'server set-up dialog, invalid host');
  });
  assertClean(a);
});

test('main window: tree, detail views, menus and dialogs', { skip }, async () => {
  const a = audit();
  await withApp(signedIn(), async (s) => {
    await waitForTree(s, PROJECT, TRAINED);
    await selectModel(s, TRAINED);
    await s.waitForElement('[data-testid="model-detail"]');
    await a.check(s, 'model tree, trained model detail');
    for (const section of ['Compress', 'Convert', 'Benchmark']) {
      const opened = await s.findAll(`//*[@data-testid="experiments"]//button[normalize-space()="${section}"]`);
      if (opened.length === 0) continue;
      await s.clickWhenFree(`//*[@data-testid="experiments"]//button[normalize-space()="${section}"]`);
    }
    await a.check(s, 'trained model detail, experiment sections open');

    await s.clickWhenFree('//button[@aria-label="New task"]');
    await s.waitForElement('//*[@role="menuitem"][normalize-space()="Compress"]');
    await a.check(s, 'new task menu');
    await s.execute(`document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
    await s.waitFor('the menu to close', async () => (await s.findAll('[role="menu"]')).length === 0);

    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.waitForElement('[role="dialog"]');
    await a.check(s, 'download dialog');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Cancel"]');
    await noDialog(s);

    const row = await s.waitForElement(`//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="${TRAINED}"]]/div`);
    await s.contextClick(row);
    await s.waitForElement('//*[@role="menuitem"][normalize-space()="Delete"]');
    await a.check(s, 'tree context menu');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Delete"]');
    await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="Delete a directory"]]');
    await a.check(s, 'confirm delete dialog');
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    await noDialog(s);

    for (const [name, screen] of [[COMPRESSED, 'compressed model detail'], [IN_PROGRESS, 'in-progress model detail']]) {
      await selectModel(s, name);
      await s.waitFor(`the detail of ${name}`, async () => (await bodyText(s)).includes(name));
      await a.check(s, screen);
    }

    await selectModel(s, UNCONVERTED);
    await s.clickWhenFree('//button[@aria-label="New task"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Benchmark"]');
    await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="Benchmark your model"]]');
    await a.check(s, 'benchmark device dialog');
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    await noDialog(s);

    await s.clickWhenFree('button[aria-label="Settings"]');
    await s.waitForElement('//*[@role="menuitem"][normalize-space()="Server Host"]');
    await a.check(s, 'settings menu');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
    await s.waitForElement('input[name="ip"]');
    await a.check(s, 'server host dialog');
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    await noDialog(s);

    await s.clickWhenFree('button[aria-label="New"]');
    await s.type(await s.waitForElement('input[name="projectPath"]'), PROJECT);
    await s.clickWhenFree('[role="dialog"] button[type="submit"]');
    await s.waitFor('the duplicate message', async () => (await bodyText(s)).includes('duplicated'));
    await a.check(s, 'new project dialog, duplicate name');
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    await noDialog(s);

    await s.clickWhenFree('[data-testid="model-tree"] button');
    await s.waitForElement('[aria-label="Projects"] [role="button"]');
    await a.check(s, 'select project dialog');
  });
  assertClean(a);
});

test('task windows and the visualization window', { skip }, async () => {
  const a = audit();
  await withApp(signedIn(), async (s) => {
    await waitForTree(s, PROJECT, TRAINED);
    await selectModel(s, TRAINED);
    const [main] = await s.handles();
    for (const task of ['Train', 'Retrain', 'Compress', 'Convert', 'Benchmark']) {
      assert.deepEqual(await createWindow(s, task, `/main/examplecode/${task.toLowerCase()}`), { ok: true, value: null });
      const handle = await s.waitFor(`the ${task} window`, async () => (await s.handles()).find((h) => h !== main), 30000);
      await s.switchTo(handle);
      await s.waitForElement(`[data-testid="task-page"][data-task="${task.toLowerCase()}"]`, 30000);
      await s.waitForElement('[data-testid="example-code"]', 30000);
      await a.check(s, `${task} window`);
      // Cancel closes the window under the click, which WebDriver may report as a lost window.
      await s.click(await s.find('//button[normalize-space()="Cancel"]')).catch(() => undefined);
      await s.switchTo(main);
      await s.waitFor(`the ${task} window to close`, async () => (await s.handles()).length === 1, 30000);
    }

    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Visualize"]');
    const visualization = await s.waitFor('the Visualization window', async () => (await s.handles()).find((h) => h !== main), 30000);
    await s.switchTo(visualization);
    const loss = await s.waitFor('the charts', async () => {
      const chart = chartById(await readCharts(s), 'chart-loss');
      return chart?.drawn && chart.ticks.length > 0 && chart;
    }, 30000);
    await a.check(s, 'visualization window');

    // The loss chart's values as a table: a row per epoch drawn, a column per series in the legend.
    await s.clickWhenFree('//*[@data-testid="chart-loss"]/following-sibling::button[normalize-space()="Show the values as a table"]');
    const table = await s.waitFor('the values table', () => s.execute(`
      const table = document.querySelector('[data-testid="chart-loss-table"] table');
      return table && {
        name: table.getAttribute('aria-label'),
        columns: [...table.querySelectorAll('thead th')].map((c) => c.textContent),
        epochs: [...table.querySelectorAll('tbody th')].map((c) => c.textContent),
        cells: [...table.querySelectorAll('tbody td')].map((c) => c.textContent),
      };`));
    assert.equal(table.name, 'Loss Function values');
    assert.deepEqual(table.columns, ['Epoch', ...loss.legends]);
    assert.deepEqual(table.epochs, loss.ticks);
    assert.ok(table.cells.every((cell) => /^\d+\.\d{4}$/.test(cell)), table.cells.join());
    assert.match(
      await s.execute(`return document.querySelector('[data-testid="chart-loss"] svg').getAttribute('aria-label')`),
      /^Loss Function: Loss by Epoch, 2 series \(train_loss, valid_loss\)\.$/,
    );
    await a.check(s, 'visualization window, values table shown');
  });
  assertClean(a);
});
