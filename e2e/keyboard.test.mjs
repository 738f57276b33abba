// One whole path through the real app by keyboard alone, against the simulator: no click, no
// pointer, only keys pressed into whatever has the focus. A new user signs in, enters the server,
// picks a project and back, walks the model tree, opens the Compress window from the new-task
// menu, fills and runs it, downloads the result and deletes it from the tree's row menu. At every
// stop of the focus it must show where it is; dialogs keep it inside and give it back on closing;
// Escape closes the guide, the dialogs and the menus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { demoAccount, pathname, withApp } from './lib/app.mjs';
import { arrowTo, assertFocusShown, focusNow, tabTo, waitForFocus, waitForFocusInside } from './lib/keyboard.mjs';
import { exists, makeProject, readText, removeTree, serverSettings } from './lib/server.mjs';
import { readTree, selectedRow, treeTitle, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const PROJECT = 'demo-project';
const MODEL = 'yolox-s-coco';
const RUN = `${MODEL}_PR_GM_0.15`;
const RUN_FOLDER = `${PROJECT}/Compressed models/${RUN}`;
const DIALOG = '[role="dialog"]';
// The status dot of a completed model.
const COMPLETED = '#7697F5';
const ROW = '[role="treeitem"]';

const dialogCount = (s) => s.execute(`return document.querySelectorAll('${DIALOG}').length`);
const dialogTitled = (s, title) =>
  s.execute(`return [...document.querySelectorAll('${DIALOG} h2')].some((h) => h.textContent.trim() === arguments[0])`, [title]);
const detailTitle = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-detail"] h1')?.textContent ?? ''`);

/** Presses Escape and waits until no dialog is left; the focus must then be back on `opener`. */
async function escapeBackTo(s, opener, text) {
  const before = await focusNow(s);
  await s.press('Escape');
  await s.waitFor(`the dialog to close (Escape pressed on ${before?.description ?? 'nothing'})`, async () =>
    (await dialogCount(s)) === 0).catch(async (e) => {
    const modals = await s.execute(`return [...document.querySelectorAll('.MuiModal-root')].map((m) => m.className + ' ' + (m.getAttribute('aria-hidden') ?? '') + ' ' + m.textContent.slice(0, 40))`);
    throw new Error(`${e.message}; modals: ${JSON.stringify(modals)}`);
  });
  await waitForFocus(s, opener, { text });
}

/** Tabs round the open dialog until the focus comes back to where it started, never leaving it. */
async function assertFocusKeptIn(s) {
  const visited = [];
  for (let i = 0; i < 20; i += 1) {
    await s.press('Tab');
    const focus = await assertFocusShown(s, DIALOG);
    visited.push(focus.description);
    if (i > 0 && focus.description === visited[0]) return;
  }
  throw new Error(`Tab did not come round in the dialog: ${visited.join(', ')}`);
}

/** Opens the project dialog from the tree's header by keys and picks `project` from its list. */
async function pickProject(s, current, project) {
  await tabTo(s, '[data-testid="model-tree"] button', { text: current });
  await s.press('Enter');
  await s.waitFor('the project dialog', () => dialogTitled(s, 'Select Project Folder'));
  await tabTo(s, `${DIALOG} [role="button"], ${DIALOG} .MuiListItemButton-root`, { text: project, within: DIALOG });
  await s.press('Enter');
  await s.waitFor(`${project} in the tree`, async () => (await treeTitle(s)) === project, 30000);
  await s.waitFor('the dialog to close', async () => (await dialogCount(s)) === 0);
}

test('the whole path by keys alone: sign in, server, project, tree, a task run, download and delete', { skip }, async () => {
  const other = `e2e-keys-${process.pid}`;
  const record = JSON.parse(await readText(`${PROJECT}/Trained models/resnet18-cifar10/metadata.json`));
  try {
    await withApp(null, async (s, home) => {
      const downloads = path.join(home.dir, 'Downloads');
      mkdirSync(downloads);
      const { email, password } = demoAccount();

      // Sign in.
      await s.waitForElement('input[name="username"]');
      await tabTo(s, 'input[name="username"]');
      await s.typeKeys(email);
      await tabTo(s, 'input[name="password"]');
      await s.typeKeys(password);
      await s.press('Enter');
      await s.waitFor('the main window', async () => (await pathname(s)).startsWith('/main'), 30000);

      // The first-use guide holds the focus and goes with Escape.
      await s.waitForElement('[data-testid="first-use-guide"]');
      await waitForFocusInside(s, '[data-testid="first-use-guide"]');
      await assertFocusKeptIn(s);
      await s.press('Escape');
      await s.waitFor('the guide to close', async () => (await dialogCount(s)) === 0);

      // The model list asks for the server.
      await tabTo(s, 'a[href="/main/list"]');
      await s.press('Enter');
      await s.waitFor('the Server Host dialog', async () => (await s.findAll('input[name="ip"]')).length === 1, 30000);
      await waitForFocusInside(s, DIALOG);
      await assertFocusKeptIn(s);
      const { jupyterIp, jupyterPort } = serverSettings();
      await tabTo(s, 'input[name="ip"]', { within: DIALOG });
      await s.typeKeys(jupyterIp);
      await tabTo(s, 'input[name="port"]', { within: DIALOG });
      await s.typeKeys(jupyterPort);
      await s.press('Enter');
      await waitForTree(s, PROJECT, MODEL);

      // A second project appears on the server: pick it, then the demo project again. Escape
      // closes the project dialog and gives the focus back to the header.
      await makeProject(other, { 'other-model': record });
      await pickProject(s, PROJECT, other);
      await waitForTree(s, other, 'other-model');
      await tabTo(s, '[data-testid="model-tree"] button', { text: other, back: true });
      await s.press('Enter');
      await s.waitFor('the project dialog', () => dialogTitled(s, 'Select Project Folder'));
      await escapeBackTo(s, '[data-testid="model-tree"] button', other);
      await s.press('Shift+Tab');
      await pickProject(s, other, PROJECT);
      await waitForTree(s, PROJECT, MODEL);

      // Walk the tree with the arrow keys; Enter selects the model.
      await tabTo(s, ROW);
      await arrowTo(s, ROW, MODEL);
      await s.press('Enter');
      await s.waitFor(`${MODEL} selected`, async () => (await selectedRow(s)) === MODEL);
      await s.waitFor('its detail view', async () => (await detailTitle(s)).endsWith(`/${MODEL}`), 20000);

      // The new-task menu: Escape closes it, then Compress opens its window.
      await tabTo(s, 'button[aria-label="New task"]');
      await s.press('Enter');
      await waitForFocus(s, '[role="menuitem"]');
      await s.press('Escape');
      await waitForFocus(s, 'button[aria-label="New task"]');
      await s.press('Enter');
      await waitForFocus(s, '[role="menuitem"]');
      await arrowTo(s, '[role="menuitem"]', 'Compress');
      const [main] = await s.handles();
      await s.press('Enter');
      const task = await s.waitFor('the Compress window', async () => (await s.handles()).find((h) => h !== main), 30000);
      await s.switchTo(task);
      await s.waitForElement('[data-testid="task-page"][data-task="compress"]', 30000);
      await s.waitFor('the Compress preset', async () =>
        (await s.execute(`return document.querySelector('input[aria-label="Target model directory"]')?.value ?? ''`))
          .endsWith(`/${PROJECT}/Trained models/${MODEL}/best_fx.pt`), 30000);

      // Fill in one ratio and run.
      await tabTo(s, 'button[aria-label="Add a Geometric Median ratio"]');
      await s.press('Enter');
      await tabTo(s, 'input[aria-label="Geometric Median ratio 1"]');
      await s.typeKeys('0.15');
      await tabTo(s, 'button', { text: 'Run' });
      await s.press('Enter');
      await s.switchTo(main);
      await s.waitFor('the Compress window to close', async () => (await s.handles()).length === 1, 60000);
      await s.waitFor('the run selected', async () => (await selectedRow(s)) === RUN, 60000);
      await s.waitFor('its detail view', async () => (await detailTitle(s)).endsWith(`/${RUN}`), 20000);

      // Its files can be downloaded once the run has finished: the Refresh button shows that.
      await s.waitFor('the run to finish', async () =>
        JSON.parse((await readText(`${RUN_FOLDER}/metadata.json`)) ?? '{}').status === 'completed', 60000);
      await tabTo(s, '[data-testid="model-tree"] button[aria-label="Refresh"]', { back: true });
      await s.press('Enter');
      await s.waitFor('the run shown finished', async () =>
        (await readTree(s)).flatMap((g) => g.models).find((m) => m.name === RUN)?.colour === COMPLETED, 30000);

      // The Download dialog: Escape closes it and gives the focus back to Download.
      const download = '[data-testid="model-detail"] button';
      await tabTo(s, download, { text: 'Download' });
      await s.press('Enter');
      await s.waitFor('the Download dialog', () => dialogTitled(s, 'Download'));
      await waitForFocusInside(s, DIALOG);
      await escapeBackTo(s, download, 'Download');

      // Download its model file: the dialog closes by itself once the file is saved, says where,
      // and gives the focus back to Download for the next key.
      await s.press('Enter');
      await s.waitFor('the Download dialog', () => dialogTitled(s, 'Download'));
      await waitForFocusInside(s, DIALOG);
      await tabTo(s, `${DIALOG} [role="checkbox"]`, { within: DIALOG });
      await s.press('Space');
      await tabTo(s, `${DIALOG} button`, { text: 'Ok', within: DIALOG });
      await s.press('Enter');
      await s.waitFor('the dialog to close once the file is saved', async () => (await dialogCount(s)) === 0, 30000);
      const saved = readdirSync(downloads);
      assert.equal(saved.length, 1, `one file in ${downloads}: ${saved}`);
      await s.waitFor('the toast saying where', async () =>
        (await s.execute('return document.body.innerText')).includes(`Saved as ${path.join(downloads, saved[0])}`));
      await waitForFocus(s, download, { text: 'Download' });

      // Delete the run from its row's menu (Shift+F10), confirmed in the dialog by keys.
      await tabTo(s, ROW, { text: RUN, back: true });
      await s.press('Shift+F10');
      await waitForFocus(s, '[role="menuitem"]', { text: 'Delete' });
      await s.press('Enter');
      await s.waitFor('the confirmation', () => dialogTitled(s, 'Delete a directory'));
      await waitForFocusInside(s, DIALOG);
      await tabTo(s, `${DIALOG} button`, { text: 'OK', within: DIALOG });
      await s.press('Enter');
      await s.waitFor('the folder to go', async () => !(await exists(RUN_FOLDER)), 30000);
      await s.waitFor('the dialog to close', async () => (await dialogCount(s)) === 0);
      // The focus stays in the tree for the next key.
      await waitForFocus(s, ROW).catch(async (e) => {
        const focus = await focusNow(s);
        const rows = await s.execute(`return [...document.querySelectorAll('${ROW}')].map((r) => r.getAttribute('tabindex')).join()`);
        throw new Error(`${e.message}: the focus is on ${focus?.description ?? 'nothing'}; row tab stops ${rows}`);
      });
    });
  } finally {
    await removeTree(RUN_FOLDER);
    await removeTree(other);
  }
});
