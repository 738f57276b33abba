// The way in for a new user and the project work of the model tree, on the real app against the
// simulator: sign-in, Server Host, the demo project's tree, New Project, Select Project, deleting a
// model folder, and both ways to sign out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createWindow, demoAccount, launch, makeHome, pathname, rememberedDemoAccount, shutdown, signIn, signInAndSetServer, withApp, waitForPath } from './lib/app.mjs';
import {
  exists,
  listing,
  makeProject,
  newestFirst,
  readText,
  removeTree,
  serverSettings,
} from './lib/server.mjs';
import { startRecordingProxy } from './lib/proxy.mjs';
import { appBusName, clickTrayItem } from './lib/tray.mjs';
import { readTree, treeTitle, waitForTree } from './lib/tree.mjs';
import { visibleWindows, windowGeometry } from './lib/x11.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const remembered = () => ({ ...rememberedDemoAccount(), ...serverSettings() });

const COLOURS = { completed: '#7697F5', in_progress: '#55BD6C', error: '#D35D5B', stopped: '#D35D5B' };

async function mainWindowSize() {
  const [id] = await visibleWindows('^Halyard$');
  return id ? windowGeometry(id) : null;
}

/** Signed out: "/login" at 860 x 640, only the main window left, the account forgotten. */
async function assertSignedOut(s, home) {
  await waitForPath(s, '/login');
  await s.waitFor('only the main window', async () => (await s.handles()).length === 1);
  assert.deepEqual(await s.execute('return window.__host.window.labels()'), ['main']);
  await s.waitFor('the login size', async () => {
    const size = await mainWindowSize();
    return size?.width === 860 && size?.height === 640;
  });
  // The servers used before stay, to spare typing; they hold no secret.
  const { recentServers = [], ...rest } = home.readSettings();
  assert.deepEqual(Object.keys(rest), ['isFirstLogin']);
  for (const server of recentServers) assert.deepEqual(Object.keys(server), ['jupyterIp', 'jupyterPort']);
}

test('a new user signs in, enters the server and sees the demo project; "Remember me" survives a restart', { skip }, async () => {
  const home = makeHome();
  let app = await launch(home);
  try {
    const s = app.session;
    // A first sign-in: the welcome page shows the first-use guide, then the server is asked for.
    const { jupyterIp, jupyterPort } = serverSettings();
    await signInAndSetServer(s, { ...demoAccount(), remember: true }, { jupyterIp, jupyterPort });

    // The server's only project becomes current.
    await waitForTree(s, 'demo-project');
    const tree = await readTree(s);
    assert.deepEqual(tree.map((g) => g.name), ['Trained models', 'Compressed models']);
    for (const group of tree) {
      assert.deepEqual(group.models.map((m) => m.name), await newestFirst(`demo-project/${group.name}`), group.name);
    }
    const trained = Object.fromEntries(tree[0].models.map((m) => [m.name, m]));
    const statuses = { 'yolox-s-coco': 'completed', 'mobilenetv3-flowers': 'in_progress', 'segformer-ade20k': 'error', 'efficientformer-voc': 'stopped' };
    for (const [name, status] of Object.entries(statuses)) {
      assert.equal(trained[name].colour, COLOURS[status], name);
    }
    assert.deepEqual(trained['yolox-s-coco'].marks, ['conversion-mark', 'benchmark-mark']);
    assert.deepEqual(trained['efficientformer-voc'].marks, []);
    assert.deepEqual(
      { ...home.readSettings(), username: undefined },
      // The guide was shown at this first sign-in, so the flag is cleared.
      {
        isFirstLogin: false, isRemember: true, username: undefined, jupyterIp, jupyterPort, projectPath: 'demo-project',
        recentServers: [{ jupyterIp, jupyterPort }],
      },
    );

    await shutdown(app);
    app = await launch(home);
    await waitForPath(app.session, '/main/list', 30000);
    await waitForTree(app.session, 'demo-project');
  } finally {
    await shutdown(app);
    home.remove();
  }
});

test('a main window that has the focus at sign-in polls the project without a focus change', { skip }, async () => {
  // Polls are counted as REST reads of the project folder: the proxy makes no terminals, so the
  // window reads its project over REST, as it does on a server without terminals.
  const proxy = await startRecordingProxy(process.env.HALYARD_JUPYTER_URL, {
    refuse: ({ method, path }) =>
      method === 'POST' && path === '/api/terminals' ? { status: 403, body: { message: 'Terminals are disabled' } } : null,
  });
  const projectFetches = () =>
    proxy.requests.filter((r) => r.method === 'GET' && r.path === '/api/contents/demo-project').length;
  try {
    const server = { jupyterIp: 'http://127.0.0.1', jupyterPort: String(proxy.port), projectPath: 'demo-project' };
    await withApp({ isFirstLogin: false, isRemember: true, ...server }, async (s) => {
      await waitForPath(s, '/login');
      // Every focus notice the page gets from here on; the window keeps the focus throughout.
      await s.execute('window.__focusNotices = []; window.__host.window.onFocusChanged((f) => window.__focusNotices.push(f))');
      await signIn(s, demoAccount());
      await s.waitFor('the main frame', async () => (await pathname(s)).startsWith('/main'));
      // The first fetch comes with the main frame; another one only comes from the focus rule:
      // polling every 30 s while the window has the focus.
      await s.waitFor('a project fetch beyond the first', async () => projectFetches() >= 2, 60000);
      assert.deepEqual(await s.execute('return window.__focusNotices'), [true]);
    });
  } finally {
    await proxy.close();
  }
});

test('New Project makes the folders and the marker and becomes current; Select Project switches back', { skip }, async () => {
  const project = `e2e-new-${process.pid}`;
  try {
    await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s, home) => {
      await waitForTree(s, 'demo-project');
      await s.clickWhenFree('button[aria-label="New"]');
      const name = await s.waitForElement('input[name="projectPath"]');
      // An existing project is refused before anything is made.
      await s.type(name, 'demo-project');
      await s.clickWhenFree('[role="dialog"] button[type="submit"]');
      await s.waitFor('the duplicate message', async () =>
        (await s.execute('return document.body.innerText')).includes('project path is duplicated'));
      assert.equal(await s.execute(`return document.querySelector('[role="dialog"] button[type="submit"]').disabled`), true);

      await s.execute(`document.querySelector('input[name="projectPath"]').select()`);
      await s.type(name, project);
      await s.clickWhenFree('[role="dialog"] button[type="submit"]:not([disabled])');
      await s.waitFor('the new project to be current', async () => (await treeTitle(s)) === project, 30000);
      assert.equal(home.readSettings().projectPath, project);
      assert.deepEqual((await listing(project)).sort(), ['Compressed models', 'Trained models', 'metadata.json']);
      assert.equal(await readText(`${project}/metadata.json`), '{"isProjectFolder":true}');
      await s.waitForElement('[data-testid="empty-project"]');

      await s.clickWhenFree('[data-testid="model-tree"] button');
      await s.clickWhenFree('//*[@role="dialog"]//*[@role="button"][normalize-space()="demo-project"]');
      await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');
      await waitForTree(s, 'demo-project');
      assert.equal(home.readSettings().projectPath, 'demo-project');
    });
  } finally {
    await removeTree(project);
  }
});

test('Delete in a model row\'s context menu removes the model folder', { skip }, async () => {
  const project = `e2e-delete-${process.pid}`;
  const record = JSON.parse(await readText('demo-project/Trained models/resnet18-cifar10/metadata.json'));
  await makeProject(project, { 'doomed-model': record, 'kept-model': record });
  try {
    await withApp({ ...remembered(), projectPath: project }, async (s) => {
      await waitForTree(s, project, 'doomed-model');
      const row = await s.find('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="doomed-model"]]/div');
      // A right click that came before the row's handler was ready opens nothing; the user clicks again.
      await s.waitFor('the row menu', async () => {
        await s.contextClick(row);
        return s.waitFor('its Delete item', () => s.find('//*[@role="menuitem"][normalize-space()="Delete"]'), 4000)
          .then(() => true, () => false);
      });
      await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Delete"]');
      await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="Delete a directory"]]');
      await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');
      await s.waitFor('the folder to go', async () => !(await exists(`${project}/Trained models/doomed-model`)));
      await s.waitFor('the row to go', async () => {
        const names = (await readTree(s)).flatMap((g) => g.models.map((m) => m.name));
        return !names.includes('doomed-model') && names.includes('kept-model');
      });
      assert.ok(await exists(`${project}/Trained models/kept-model`));
    });
  } finally {
    await removeTree(project);
  }
});

test('Logout from the settings menu and from the tray returns to the login page and closes task windows', { skip }, async () => {
  await withApp({ ...remembered(), projectPath: 'demo-project' }, async (s, home) => {
    await waitForTree(s, 'demo-project');
    assert.deepEqual(await createWindow(s, 'Train', '/main/examplecode/train'), { ok: true, value: null });
    await s.waitFor('the Train window', async () => (await s.handles()).length === 2);
    await s.clickWhenFree('button[aria-label="Settings"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Logout"]');
    await assertSignedOut(s, home);

    await signIn(s, { ...demoAccount(), remember: true });
    await s.waitFor('the main frame', async () => (await pathname(s)).startsWith('/main'));
    assert.deepEqual(await createWindow(s, 'Visualization', '/main/visualization'), { ok: true, value: null });
    await s.waitFor('the Visualization window', async () => (await s.handles()).length === 2);
    await clickTrayItem(await appBusName(), 'Logout');
    await assertSignedOut(s, home);
  });
});
