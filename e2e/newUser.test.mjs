// What a new user hit on the way in, on the real app against the simulator: a project that comes
// back from another one, an unreadable model, background refreshes that swallowed clicks, silent
// sign-in and connection failures, names the server cannot create, the missing server, and a
// delete confirmation that did not say what it deletes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createWindow, demoAccount, hostCall, rememberedDemoAccount, signIn, withApp } from './lib/app.mjs';
import { exists, listing, makeFolder, makeProject, readText, removeTree, serverSettings, writeText } from './lib/server.mjs';
import { treeTitle, waitForTree } from './lib/tree.mjs';
import { freePort } from './lib/webdriver.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const remembered = () => ({ ...rememberedDemoAccount(), ...serverSettings() });

const bodyText = (s) => s.execute('return document.body.innerText');

const dialog = (title) => `//*[@role="dialog"][.//*[normalize-space()="${title}"]]`;

/** The group row named `name`: whether it is expanded. */
const groupExpanded = (s, name) =>
  s.execute(
    `const group = [...document.querySelectorAll('[data-testid="model-tree"] [role="tree"] > [role="treeitem"]')]
       .find((item) => item.querySelector('.MuiTreeItem-label')?.textContent === arguments[0]);
     return group ? group.getAttribute('aria-expanded') : null;`,
    [name],
  );

const selectedRow = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-tree"] [aria-selected="true"] .MuiTreeItem-label')?.textContent ?? null`);

const pageState = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-list"] > [data-testid]')?.dataset.testid ?? null`);

/** The first model of a group in the server's listing order, which the automatic selection picks. */
async function firstListed(folder) {
  const names = await listing(folder);
  return names.find((name) => !name.endsWith('.json'));
}

test('a project that comes back from another one is expanded, selects its first trained model and shows it', { skip }, async () => {
  const other = `e2e-away-${process.pid}`;
  await makeProject(other);
  try {
    await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s) => {
      await waitForTree(s, 'demo-project');
      const first = await firstListed('demo-project/Trained models');
      await s.waitFor('the first trained model selected', async () => (await selectedRow(s)) === first);

      // The user folds "Trained models", goes to another project and comes back.
      await s.clickWhenFree('//*[@role="treeitem"]/div[.//*[normalize-space()="Trained models"]]');
      await s.waitFor('the group folded', async () => (await groupExpanded(s, 'Trained models')) === 'false');
      for (const project of [other, 'demo-project']) {
        await s.clickWhenFree('[data-testid="model-tree"] button');
        await s.clickWhenFree(`//*[@role="dialog"]//*[@role="button"][normalize-space()="${project}"]`);
        await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');
        await s.waitFor(`${project} current`, async () => (await treeTitle(s)) === project);
      }

      await s.waitFor('the model shown', async () => (await pageState(s)) === 'model-detail', 20000);
      assert.equal(await groupExpanded(s, 'Trained models'), 'true');
      assert.equal(await selectedRow(s), first);
      assert.ok((await bodyText(s)).includes(`demo-project/Trained models/${first}`));
      assert.ok(!(await bodyText(s)).includes('The project folder is empty.'));
    });
  } finally {
    await removeTree(other);
  }
});

test('a model whose metadata.json cannot be read says so instead of calling the project empty', { skip }, async () => {
  const project = `e2e-unreadable-${process.pid}`;
  await makeProject(project);
  try {
    await makeFolder(`${project}/Trained models/broken-run`);
    await writeText(`${project}/Trained models/broken-run/metadata.json`, '{"status": "in_pro');
    await withApp({ ...remembered(), projectPath: project }, async (s) => {
      await waitForTree(s, project, 'broken-run');
      await s.waitFor('the unreadable state', async () => (await pageState(s)) === 'unreadable-model', 20000);
      const text = await bodyText(s);
      assert.ok(text.includes("This model's results cannot be read."));
      assert.ok(text.includes(`${project}/Trained models/broken-run`));
      assert.ok(!text.includes('The project folder is empty.'));
      assert.equal(await selectedRow(s), 'broken-run');
    });
  } finally {
    await removeTree(project);
  }
});

test('a background refresh never covers the window: the first click after coming back works', { skip }, async () => {
  await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s) => {
    await waitForTree(s, 'demo-project');
    // Records whether the blocking overlay or the background bar ever shows from now on.
    await s.execute(`
      window.__seen = { overlay: false, bar: false };
      const look = () => {
        const overlay = document.querySelector('[data-testid="busy-overlay"]');
        if (overlay && getComputedStyle(overlay).visibility !== 'hidden' && getComputedStyle(overlay).opacity !== '0') window.__seen.overlay = true;
        if (document.querySelector('[data-testid="background-refresh"]')) window.__seen.bar = true;
      };
      new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true });`);

    // Another window takes the focus; coming back starts a refresh.
    assert.deepEqual(await createWindow(s, 'Train', '/main/examplecode/train'), { ok: true, value: null });
    await s.waitFor('the Train window', async () => (await s.handles()).length === 2);
    await hostCall(s, `window.__host.window.focus('main')`);
    await s.waitFor('the refresh to start', () => s.execute('return window.__seen.bar || window.__seen.overlay'), 20000);

    // One click, at once: nothing may swallow it.
    await s.click(await s.find('[data-testid="model-tree"] button'));
    await s.waitForElement(dialog('Select Project Folder'), 5000);
    assert.deepEqual(await s.execute('return window.__seen'), { overlay: false, bar: true });
  });
});

test('sign-in says when the account service cannot be reached', { skip }, async () => {
  const closedPort = await freePort();
  await withApp(null, async (s, home) => {
    await signIn(s, demoAccount());
    await s.waitFor('the reason under the form', async () =>
      (await bodyText(s)).includes('Cannot reach the sign-in service: '));
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
  }, { prepare: (home) => { home.env.HALYARD_ACCOUNT_URL = `http://127.0.0.1:${closedPort}/`; } });
});

test('Server Host says why it could not connect; the missing server has its own page and way back', { skip }, async () => {
  const closedPort = await freePort();
  const account = new URL(process.env.HALYARD_ACCOUNT_URL);
  await withApp(rememberedDemoAccount(), async (s, home) => {
    // No server yet: the dialog asks for one.
    const ip = await s.waitForElement('input[name="ip"]', 30000);
    const port = await s.find('input[name="port"]');
    const cases = [
      [`${closedPort}`, 'The connection was refused'],
      [account.port, 'No Jupyter server answers at this address (status 404).'],
    ];
    for (const [portText, reason] of cases) {
      await s.execute(`document.querySelector('input[name="ip"]').select()`);
      await s.type(ip, 'http://127.0.0.1');
      await s.execute(`document.querySelector('input[name="port"]').select()`);
      await s.type(port, portText);
      await s.clickWhenFree('[role="dialog"] button[type="submit"]');
      await s.waitFor(`the reason for port ${portText}`, async () => (await bodyText(s)).includes(reason));
      assert.ok((await bodyText(s)).includes('Try Again'));
    }
    assert.equal(home.readSettings().jupyterIp, undefined);

    // Closed without a server: the page says so and leads back to the dialog.
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    await s.waitFor('the missing-server state', async () => (await pageState(s)) === 'missing-server');
    await s.clickWhenFree('[data-testid="model-tree"] button');
    await s.waitFor('the empty project list explained', async () => (await bodyText(s)).includes('No server is set'));
    await s.clickWhenFree(`${dialog('Select Project Folder')}//button[@aria-label="Close"]`);
    await s.clickWhenFree('//button[normalize-space()="Set the server host"]');
    await s.waitForElement(dialog('Server Host'));
  });
});

test('New Project refuses a name the server cannot create, before sending it', { skip }, async () => {
  await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s) => {
    await waitForTree(s, 'demo-project');
    await s.clickWhenFree('button[aria-label="New"]');
    await s.type(await s.waitForElement('input[name="projectPath"]'), 'a/b c');
    await s.waitFor('the refusal', async () => (await bodyText(s)).includes('A project name cannot contain "/".'));
    assert.equal(await s.execute(`return document.querySelector('[role="dialog"] button[type="submit"]').disabled`), true);
    assert.equal(await exists('a'), false);
  });
});

test('the delete confirmation names the model folder it deletes', { skip }, async () => {
  await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s) => {
    await waitForTree(s, 'demo-project', 'resnet18-cifar10');
    const row = await s.find('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="resnet18-cifar10"]]/div');
    await s.contextClick(row);
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Delete"]');
    await s.waitForElement(dialog('Delete a directory'));
    const shown = await s.execute(`return document.querySelector('[role="dialog"]').innerText`);
    assert.ok(shown.includes('All related experimental results and files will be deleted. Are you sure you want to continue?'));
    assert.ok(shown.includes('demo-project/Trained models/resnet18-cifar10'));
    await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
    assert.ok(await readText('demo-project/Trained models/resnet18-cifar10/metadata.json'));
  });
});

test('without a keyring the account is kept for the session only, and the page says so', { skip }, async () => {
  await withApp(null, async (s, home) => {
    await s.waitFor('the note', async () =>
      (await bodyText(s)).includes('your account will not be remembered after the app restarts'));
    assert.equal(await s.execute(`return document.querySelector('input[name="remember"]').disabled`), true);
    await signIn(s, demoAccount());
    await s.waitFor('the main frame', async () => new URL(await s.url()).pathname.startsWith('/main'), 30000);
    const settings = home.readSettings();
    assert.equal(settings.username, process.env.DEMO_EMAIL);
    assert.equal(settings.isRemember, false);
    assert.equal(settings.password, undefined);
    // Every window of this session, task windows included, still gets the password from the host.
    const kept = await hostCall(s, `window.__host.credentials.get('com.halyard.onprem', 'password')`);
    assert.deepEqual(kept, { ok: true, value: process.env.DEMO_PASSWORD });
  }, { prepare: (home) => { home.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${home.dir}/no-bus`; } });
});
