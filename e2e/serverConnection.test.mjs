// The real app against a simulated server that asks for a token and lives under a base path, as a
// hub's single-user server does: the Server Host dialog with the token (a missing and a wrong one
// are told apart), the tree, a download and a task window's terminal; the token is found nowhere
// on disk or in the app's output. Then the server goes away while the tree is shown: the
// connection notice says why, no dialog opens, and once the server is back the notice clears and
// the tree is current.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { launch, listGpusInTrainWindow, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { readTree, waitForTree } from './lib/tree.mjs';
import { guardedServer as guarded } from './lib/guardedServer.mjs';

const guardedServer = () => guarded({ token: TOKEN, base: BASE });

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const TOKEN = `e2e-${process.pid}-secret-token`;
const BASE = '/user/alice/';
const PROJECT = 'demo-project';

/** A REST call to the guarded server, with its token. */
async function call(server, method, apiPath, body) {
  const response = await fetch(`${server.url}${apiPath}`, {
    method,
    headers: { Authorization: `token ${TOKEN}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
    signal: AbortSignal.timeout(10_000),
  });
  if (!response.ok) throw new Error(`${method} ${apiPath}: HTTP ${response.status}`);
  return response.status === 204 ? null : response.json();
}

const contents = (relative) => `/api/contents/${relative.split('/').map(encodeURIComponent).join('/')}`;

/** Every file below `folder` whose bytes hold `needle`. */
function filesHolding(folder, needle) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile() && statSync(full).size < 64 << 20 && readFileSync(full).includes(needle)) found.push(full);
    }
  };
  walk(folder);
  return found;
}

const bodyText = (s) => s.execute('return document.body.innerText');
const dialogTitles = (s) =>
  s.execute(`return [...document.querySelectorAll('[role="dialog"]')].map((d) => d.querySelector('h2')?.textContent ?? '')`);
const noticeText = (s) =>
  s.execute(`return document.querySelector('[data-testid="connection-notice"]')?.innerText ?? null`);

async function typeField(s, label, text) {
  const id = await s.execute(
    `return [...document.querySelectorAll('label')].find((l) => l.textContent.replace(/\\s*\\*$/, '') === arguments[0])?.htmlFor ?? null`,
    [label],
  );
  assert.ok(id, `a field labelled ${label}`);
  // Select all and delete, as a user does: a cleared value would not reach the form's state.
  await s.type(await s.find(`[id="${id}"]`), `\uE009a\uE009\uE003${text}`);
}

async function submitServerHost(s) {
  await s.clickWhenFree('//*[@role="dialog"]//button[@type="submit"]');
}

test('a server with a token and a base path: set-up, tree, download and terminal work, and the token stays in the keyring', { skip }, async () => {
  const server = guardedServer();
  await server.start();
  const home = makeHome();
  home.writeSettings(rememberedDemoAccount());
  mkdirSync(path.join(home.dir, 'Downloads'));
  const app = await launch(home);
  const s = app.session;
  try {
    // No server yet: the list page asks for one.
    await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]', 30000);
    assert.equal(
      await s.execute(`return document.getElementById('server-host-advanced')?.offsetHeight ?? 0`),
      0,
      'the token field stays folded away until Advanced is opened',
    );
    await typeField(s, 'IP Address', `http://127.0.0.1${BASE}`);
    await typeField(s, 'Port', server.port);

    // Without a token, and with a wrong one, the dialog says which it is and stays open.
    await submitServerHost(s);
    await s.waitFor('the missing token told', async () => (await bodyText(s)).includes('The server asks for a token'), 20000);
    await s.waitFor('the token field shown', async () =>
      s.execute(`return (document.getElementById('server-host-advanced')?.offsetHeight ?? 0) > 0`));
    await typeField(s, 'Token', `${TOKEN}-wrong`);
    await submitServerHost(s);
    await s.waitFor('the wrong token told', async () => (await bodyText(s)).includes('The token was refused'), 20000);

    await typeField(s, 'Token', TOKEN);
    await submitServerHost(s);
    await s.waitFor('the dialog closed', async () => (await dialogTitles(s)).length === 0, 30000);
    await waitForTree(s, PROJECT, 'resnet18-cifar10');

    // A download goes through the host's own client, with the token.
    await s.clickWhenFree('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="resnet18-cifar10"]]/div');
    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
    // Saved: the dialog closes by itself.
    await s.waitFor('the file saved', async () =>
      (await s.execute('return document.querySelectorAll(\'[role="dialog"]\').length')) === 0, 30000);
    const served = await call(server, 'GET', `${contents(`${PROJECT}/Trained models/resnet18-cifar10/best.onnx`)}?content=1&type=file&format=text`);
    assert.equal(readFileSync(path.join(home.dir, 'Downloads', 'best.onnx'), 'utf8'), served.content);

    // A task window reads the token itself; its GPU picker runs gpustat in a server terminal.
    await listGpusInTrainWindow(s);
  } finally {
    await shutdown(app);
    const output = app.driver.log.join('');
    if (process.env.HALYARD_CONN_APP_LOG) (await import('node:fs')).writeFileSync(process.env.HALYARD_CONN_APP_LOG, output);
    await server.remove();
    try {
      assert.deepEqual(filesHolding(home.dir, TOKEN), [], 'the token is in no file of the app: settings, caches, page storage');
      assert.equal(output.includes(TOKEN), false, 'the token is not in the app\'s output');
      assert.equal(home.readSettings().jupyterToken, undefined);
    } finally {
      home.remove();
    }
  }
});

test('while the server is away the main window says so without a dialog, and clears once it is back', { skip }, async () => {
  const server = guardedServer();
  await server.start();
  const home = makeHome();
  home.writeSettings({
    ...rememberedDemoAccount(),
    jupyterIp: `http://127.0.0.1${BASE}`,
    jupyterPort: server.port,
    projectPath: PROJECT,
  });
  const app = await launch(home);
  const s = app.session;
  try {
    // The token is kept in the desktop's keyring, where the Server Host dialog puts it.
    await s.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__host.credentials.set('com.halyard.onprem', 'jupyterToken', arguments[0]).then(() => done(true));`,
      [TOKEN],
    );
    await s.cmd('POST', '/refresh', {});
    await waitForTree(s, PROJECT, 'resnet18-cifar10');
    await s.execute(`
      window.__dialogSeen = false;
      new MutationObserver(() => {
        if (document.querySelector('[role="dialog"]')) window.__dialogSeen = true;
      }).observe(document.body, { childList: true, subtree: true });`);
    const refresh = () => s.execute(`window.__host.event.emit('refresh-contents')`);

    await server.stop();
    await refresh();
    const notice = await s.waitFor('the connection notice', () => noticeText(s), 45000);
    assert.match(notice, new RegExp(`127\\.0\\.0\\.1:${server.port}/user/alice`));
    assert.match(notice, /The server is not answering\./);
    assert.match(notice, /Trying again (in \d+ s\.|now)|Tries again when/);
    assert.equal(notice.includes(TOKEN), false);
    // Further failures keep the one notice.
    await refresh();
    await s.waitFor('the retry to end', async () => !(await noticeText(s))?.includes('Trying again now'), 30000);
    assert.equal(await s.execute(`return document.querySelectorAll('[data-testid="connection-notice"]').length`), 1);
    assert.ok((await readTree(s)).length > 0, 'the last tree stays shown');

    await server.start();
    const model = `${PROJECT}/Trained models/after-outage`;
    await call(server, 'PUT', contents(model), { type: 'directory' });
    await call(server, 'PUT', contents(`${model}/metadata.json`), {
      type: 'file',
      format: 'text',
      content: JSON.stringify({ task_type: 'train', status: 'in_progress', task: 'classification', created_at: new Date().toISOString() }),
    });
    await s.clickWhenFree('//*[@data-testid="connection-notice"]//button[normalize-space()="Retry now"]');
    await s.waitFor('the notice cleared', async () => (await noticeText(s)) === null, 30000);
    await waitForTree(s, PROJECT, 'after-outage');
    assert.equal(await s.execute('return window.__dialogSeen'), false, 'no dialog was shown');
  } finally {
    await shutdown(app);
    await server.remove();
    home.remove();
  }
});
