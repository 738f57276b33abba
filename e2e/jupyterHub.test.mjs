// A real JupyterHub (Debian's hub and its proxy) in front of the user's server: with a token the
// hub made for the test user, the app at http://127.0.0.1:<port>/user/<name>/ shows the tree, a
// task window's terminal lists the GPUs (though the server, as its terminals, starts in the user's
// home rather than the folder it serves) and a download saves the server's file. Without a token
// the dialog asks for one at the Token field, never calling the hub's address no Jupyter server.
// With the user's server stopped through the hub, the main window's notice and the Server Host
// dialog say so in words (without a token, that a token is asked for too), and once the server is
// started again the dialog connects anew.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, listGpusInTrainWindow, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { startJupyterHub } from './lib/jupyterHub.mjs';
import { shotIfAsked } from './lib/screenshot.mjs';
import { waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const PROJECT = 'demo-project';
const HUB_STOPPED = "The hub has no running server for this user; start it from the hub's page";
const TOKEN_ASKED = 'The server asks for a token';
const HUB_STOPPED_TOKEN_ASKED =
  "The server asks for a token, and the hub has no running server for this user; start it from the hub's page";

const dialogOpen = (s) => s.execute(`return document.querySelectorAll('[role="dialog"]').length > 0`);
const noticeReason = (s) =>
  s.execute(`return document.querySelector('[data-testid="connection-notice-reason"]')?.textContent ?? null`);
const fieldNote = (s, name) =>
  s.execute(
    `const id = document.querySelector('input[name="${name}"]')?.getAttribute('aria-describedby');
     return id ? document.getElementById(id)?.textContent ?? '' : ''`,
  );
const dialogText = (s) => s.execute(`return document.querySelector('[role="dialog"]')?.textContent ?? ''`);

async function openAdvanced(s) {
  const closed = '//*[@role="dialog"]//button[normalize-space()="Advanced"][@aria-expanded="false"]';
  if ((await s.findAll(closed)).length > 0) await s.clickWhenFree(closed);
}

/** Submits the dialog and waits for the Token field to say `text`; nothing calls the hub no Jupyter server. */
async function expectTokenAsked(s, text, what) {
  await submit(s);
  await s.waitFor(what, async () => (await fieldNote(s, 'token')) === text, 30000);
  assert.doesNotMatch(await dialogText(s), /not a Jupyter server/);
}

async function typeInto(s, name, text) {
  await s.type(await s.find(`input[name="${name}"]`), `\uE009a\uE009\uE003${text}`);
}

const submit = (s) => s.clickWhenFree('//*[@role="dialog"]//button[@type="submit"]');

test('the app works through a real JupyterHub and says when the user\'s server is stopped', { skip }, async () => {
  const hub = await startJupyterHub({ user: 'alice' });
  const home = makeHome();
  home.writeSettings(rememberedDemoAccount());
  mkdirSync(path.join(home.dir, 'Downloads'));
  let app;
  try {
    const token = await hub.newToken();
    app = await launch(home);
    const s = app.session;
    await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]', 30000);
    await typeInto(s, 'ip', `http://127.0.0.1/user/${hub.user}/`);
    await typeInto(s, 'port', String(hub.port));
    // The user's server runs; without a token it is asked for, where it goes.
    await expectTokenAsked(s, TOKEN_ASKED, 'the token asked for');
    await shotIfAsked('hub-token-asked');
    await openAdvanced(s);
    await typeInto(s, 'token', token);
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await waitForTree(s, PROJECT, 'resnet18-cifar10');

    // A download, through the host's other HTTP client, past the hub's proxy.
    await s.clickWhenFree('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="resnet18-cifar10"]]/div');
    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
    await s.waitFor('the file saved', async () => !(await dialogOpen(s)), 30000);
    const served = await fetch(`${hub.userUrl}files/${PROJECT}/Trained%20models/resnet18-cifar10/best.onnx`, {
      headers: { Authorization: `token ${token}` },
      signal: AbortSignal.timeout(30_000),
    });
    assert.equal(served.status, 200);
    assert.equal(readFileSync(path.join(home.dir, 'Downloads', 'best.onnx'), 'utf8'), await served.text());

    // A task window's terminal: a WebSocket through the hub's proxy.
    await listGpusInTrainWindow(s);

    // The user's server stopped by the hub: the main window says so at its next poll.
    await hub.stopServer();
    await s.execute(`window.__host.event.emit('refresh-contents')`);
    await s.waitFor('the notice naming the stopped server', async () => (await noticeReason(s)) === HUB_STOPPED, 60000);
    assert.ok((await s.findAll('//*[@role="treeitem"]')).length > 0, 'the last tree stays shown');

    // And so does the dialog, at the address.
    await s.clickWhenFree('button[aria-label="Settings"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
    await s.waitForElement('input[name="ip"]');
    await submit(s);
    await s.waitFor('the dialog naming the stopped server', async () => (await fieldNote(s, 'ip')) === HUB_STOPPED, 30000);
    await shotIfAsked('hub-server-stopped');

    // Without the token, the hub tells both what is missing.
    await openAdvanced(s);
    await typeInto(s, 'token', '');
    await expectTokenAsked(s, HUB_STOPPED_TOKEN_ASKED, 'the token asked for and the server named stopped');
    await shotIfAsked('hub-server-stopped-token-asked');
    await typeInto(s, 'token', token);

    // Started again from the hub, the server is used as before.
    await hub.startServer();
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await s.waitFor('the notice cleared', async () => (await noticeReason(s)) === null, 30000);
    await waitForTree(s, PROJECT, 'resnet18-cifar10');
  } finally {
    if (app) await shutdown(app);
    await hub.close();
    home.remove();
  }
});
