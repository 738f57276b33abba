// HTTPS with the server's own certificate, trusted on first use. A token server behind an HTTPS
// front with an openssl-made self-signed certificate: the first connection shows the certificate
// and its fingerprint; trusting it makes the tree, a task window's terminal and a download (the
// host's second client) work. The server restarted with a new certificate is refused, the main
// window's notice and the dialog naming both
// fingerprints, and no request reaches it, so the token does not either; a certificate made out to
// another host name is shown as such before it can be trusted.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, listGpusInTrainWindow, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { guardedServer } from './lib/guardedServer.mjs';
import { shotIfAsked } from './lib/screenshot.mjs';
import { selfSignedCertificate, startTlsProxy } from './lib/tlsProxy.mjs';
import { waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const TOKEN = `e2e-${process.pid}-tls-token`;
const BASE = '/user/alice/';
const PROJECT = 'demo-project';

const dialogOpen = (s) => s.execute(`return document.querySelectorAll('[role="dialog"]').length > 0`);
const panelText = (s) =>
  s.execute(`return document.querySelector('[data-testid="server-certificate"]')?.innerText ?? null`);

async function typeInto(s, name, text) {
  await s.type(await s.find(`input[name="${name}"]`), `\uE009a\uE009\uE003${text}`);
}

const submit = (s) => s.clickWhenFree('//*[@role="dialog"]//button[@type="submit"]');
const noticeText = (s) =>
  s.execute(`return document.querySelector('[data-testid="connection-notice"]')?.innerText ?? null`);
const panelButton = (name) => `//*[@data-testid="server-certificate"]//button[normalize-space()="${name}"]`;


test('a self-signed certificate is trusted on first use, pinned, and a changed one is refused', { skip }, async () => {
  const server = guardedServer({ token: TOKEN, base: BASE });
  await server.start();
  const first = selfSignedCertificate('IP:127.0.0.1');
  const renewed = selfSignedCertificate('IP:127.0.0.1');
  const elsewhere = selfSignedCertificate('DNS:elsewhere.example');
  const front = await startTlsProxy(`http://127.0.0.1:${server.port}`, first);
  const home = makeHome();
  home.writeSettings(rememberedDemoAccount());
  mkdirSync(path.join(home.dir, 'Downloads'));
  const app = await launch(home);
  const s = app.session;
  try {
    await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]', 30000);
    await typeInto(s, 'ip', `https://127.0.0.1${BASE}`);
    await typeInto(s, 'port', String(front.port));
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Advanced"]');
    await typeInto(s, 'token', TOKEN);
    await submit(s);

    // Shown before anything is sent: no request got past the handshake.
    await s.waitFor('the certificate shown', async () => (await panelText(s))?.includes(first.fingerprint), 20000);
    assert.match(await panelText(s), /Issued by an authority the system does not know/);
    assert.doesNotMatch(await panelText(s), /another host name/);
    assert.deepEqual(front.credentials, []);
    await shotIfAsked('certificate-to-trust');
    await s.clickWhenFree(panelButton('Trust this certificate'));
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await waitForTree(s, PROJECT, 'resnet18-cifar10');
    assert.deepEqual(home.readSettings().certificatePins, { [`https://127.0.0.1:${front.port}`]: first.fingerprint });

    // A download, through the host's other HTTP client, with the same pin.
    await s.clickWhenFree('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="resnet18-cifar10"]]/div');
    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
    // Saved: the dialog closes by itself.
    await s.waitFor('the file saved', async () =>
      (await s.execute('return document.querySelectorAll(\'[role="dialog"]\').length')) === 0, 30000);
    const served = await fetch(`${server.url}/files/${PROJECT}/Trained%20models/resnet18-cifar10/best.onnx`, {
      headers: { Authorization: `token ${TOKEN}` },
    });
    assert.equal(readFileSync(path.join(home.dir, 'Downloads', 'best.onnx'), 'utf8'), await served.text());

    // A task window's terminal: a WebSocket to the pinned server.
    await listGpusInTrainWindow(s);

    // The server comes back with another certificate: refused, both fingerprints named, nothing sent.
    front.restartWith(renewed);
    const seenBefore = front.credentials.length;
    // The main window, which has the focus, tells it at its next poll.
    await s.waitFor('the changed certificate told in the notice', async () => {
      const notice = (await noticeText(s)) ?? '';
      return notice.includes(first.fingerprint) && notice.includes(renewed.fingerprint);
    }, 60000);
    await shotIfAsked('certificate-changed-notice');
    await s.clickWhenFree('button[aria-label="Settings"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
    await s.waitForElement('input[name="ip"]');
    await submit(s);
    await s.waitFor('the change shown', async () => (await panelText(s))?.includes('has changed'), 20000);
    const changed = await panelText(s);
    assert.ok(changed.includes(first.fingerprint) && changed.includes(renewed.fingerprint), changed);
    assert.equal(front.credentials.length, seenBefore, 'no request reached the server with the new certificate');
    await shotIfAsked('certificate-changed');

    // Forgetting the pin shows the server's certificate anew; one for another name says so.
    front.restartWith(elsewhere);
    await s.clickWhenFree(panelButton('Forget the trusted certificate'));
    await s.waitFor('the new certificate shown', async () => (await panelText(s))?.includes(elsewhere.fingerprint), 20000);
    assert.match(await panelText(s), /Made out to another host name than 127\.0\.0\.1/);
    assert.equal(home.readSettings().certificatePins?.[`https://127.0.0.1:${front.port}`], undefined);
    assert.equal(front.credentials.length, seenBefore);
  } finally {
    await shutdown(app);
    await front.close();
    await server.remove();
    home.remove();
  }
});
