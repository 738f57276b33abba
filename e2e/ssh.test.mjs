// A GPU server reached by its SSH name. Debian's sshd on a loopback port (scripts/test-sshd.sh,
// its own host keys and client config, given to the app through HALYARD_SSH_CONFIG) in front of
// a simulator instance that asks for a token under a base path. The Server Host dialog shows the
// unknown host key for trust, then finds the Jupyter server and its token over SSH; the tree, a
// task window's terminal, a conversion run to its end and a download go through the tunnel; a
// killed ssh child is replaced and the tree carries on; a wrong key is "authentication refused"
// and a changed host key is refused with no way to accept it; with the tunnel gone the app cannot
// reach the server, which still runs; nothing of the key or the token is written anywhere in the
// app's home.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { createWindow, hostCall, launch, listGpusInTrainWindow, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { guardedServer } from './lib/guardedServer.mjs';
import { shotIfAsked } from './lib/screenshot.mjs';
import { startSshServer, tunnelProcess } from './lib/sshServer.mjs';
import { readTree, selectModel, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const TOKEN = `e2e-${process.pid}-ssh-token`;
const BASE = '/user/tunnel/';
const PROJECT = 'demo-project';
const PRUNED = 'yolox-s-coco_PR_GM_0.5';

const dialogOpen = (s) => s.execute(`return document.querySelectorAll('[role="dialog"]').length > 0`);
const textOf = (s, testId) =>
  s.execute(`return document.querySelector('[data-testid="${testId}"]')?.innerText ?? null`);
const description = (s, name) =>
  s.execute(
    `const input = document.querySelector('input[name="${name}"]');
     const id = input?.getAttribute('aria-describedby');
     return id ? document.getElementById(id)?.textContent ?? '' : ''`,
  );
const dialogButton = (name) => `//*[@role="dialog"]//button[normalize-space()="${name}"]`;
const submit = (s) => s.clickWhenFree('//*[@role="dialog"]//button[@type="submit"]');

async function typeInto(s, name, text) {
  await s.type(await s.find(`input[name="${name}"]`), `\uE009a\uE009\uE003${text}`);
}

async function openFromSettings(s) {
  await s.clickWhenFree('button[aria-label="Settings"]');
  await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
  await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]');
}

/** Asks for the Jupyter servers of `destination`. */
async function findServers(s, destination) {
  await s.clickWhenFree('//*[@role="tab"][normalize-space()="Connect through SSH"]');
  await typeInto(s, 'sshDestination', destination);
  await s.clickWhenFree(dialogButton('Find Jupyter servers'));
}

const tunnelState = async (s) => (await hostCall(s, 'window.__host.ssh.tunnelState()')).value;

/** Every file under `dir` whose bytes hold one of `secrets`. */
function filesHolding(dir, secrets) {
  const found = [];
  for (const name of readdirSync(dir)) {
    const file = path.join(dir, name);
    const info = statSync(file, { throwIfNoEntry: false });
    if (info?.isDirectory()) found.push(...filesHolding(file, secrets));
    else if (info?.isFile() && secrets.some((secret) => readFileSync(file).includes(secret))) found.push(file);
  }
  return found;
}

/**
 * Converts the pruned demo model for the JetPack the seed has not converted yet, from a Convert
 * window of the main window `s`; waits for the window to close on the run's success and for the
 * server to hold both finished records.
 */
async function convertThroughTunnel(s, server) {
  await selectModel(s, PRUNED);
  const [main] = await s.handles();
  assert.deepEqual(await createWindow(s, 'Convert', '/main/examplecode/convert'), { ok: true, value: null });
  await s.switchTo(await s.waitFor('the Convert window', async () => (await s.handles()).find((h) => h !== main)));
  await s.waitFor('the Convert preset', async () =>
    (await s.execute(`return document.querySelector('input[aria-label="Path"]')?.value ?? ''`)).endsWith(
      `/${PROJECT}/Compressed models/${PRUNED}/compressed_model.onnx`), 30000);
  const device = '//*[@role="combobox"][normalize-space()="Jetson AGX Orin JetPack 6.0"]';
  await s.clickWhenFree(device);
  await s.clickWhenFree('//*[@role="option"][normalize-space()="Jetson AGX Orin JetPack 5.1.1"]');
  await s.waitFor('both data types checked', async () =>
    (await s.findAll('//*[@aria-label="Data Type"]//button[@aria-pressed="true"]')).length === 2);
  await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
  await s.switchTo(main);
  await s.waitFor('the Convert window to close on success', async () => (await s.handles()).length === 1, 60000);
  for (const type of ['FP16', 'INT8']) {
    const record = `${PROJECT}/Compressed%20models/${PRUNED}/Converted/${PRUNED}_jetson-agx-orin_5.1.1_${type}/metadata.json`;
    await s.waitFor(`the ${type} record completed`, async () => {
      const answer = await fetch(`${server.url}/files/${record}`, { headers: { Authorization: `token ${TOKEN}` } });
      return answer.ok && JSON.parse(await answer.text()).status === 'completed';
    }, 60000);
  }
}

test('a server behind SSH: found, trusted, used through the tunnel, kept up, and refused when the key is wrong', { skip }, async () => {
  const server = guardedServer({ token: TOKEN, base: BASE });
  const sshd = await startSshServer();
  await server.start();
  // sshd passes JUPYTER_RUNTIME_DIR on, so the login shell's `jupyter server list` sees the server.
  sshd.addToConfig([`  SetEnv JUPYTER_RUNTIME_DIR=${server.runtimeDir}`]);
  // The same host with a key it does not know.
  const wrongKey = path.join(sshd.dir, 'wrong_key');
  execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-f', wrongKey]);
  sshd.addToConfig([
    'Host halyard-wrong-key',
    '  HostName 127.0.0.1',
    `  Port ${sshd.port}`,
    `  User ${execFileSync('id', ['-un']).toString().trim()}`,
    `  IdentityFile ${wrongKey}`,
    '  IdentitiesOnly yes',
    `  UserKnownHostsFile ${sshd.knownHosts}`,
    '  GlobalKnownHostsFile /dev/null',
  ]);
  const home = makeHome();
  home.env.HALYARD_SSH_CONFIG = sshd.config;
  home.writeSettings(rememberedDemoAccount());
  mkdirSync(path.join(home.dir, 'Downloads'));
  const app = await launch(home);
  const s = app.session;
  try {
    // An unknown host key is shown, and trusted only by the button.
    await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]', 30000);
    await findServers(s, sshd.destination);
    await s.waitFor('the host key shown', async () => /SHA256:/.test((await textOf(s, 'ssh-host-key')) ?? ''), 30000);
    assert.match(await textOf(s, 'ssh-host-key'), /ssh-ed25519|ED25519/i);
    assert.equal(readFileSync(sshd.knownHosts, 'utf8').trim(), '', 'nothing trusted before the button');
    await shotIfAsked('ssh-unknown-host-key');
    await s.clickWhenFree('//*[@data-testid="ssh-host-key"]//button[normalize-space()="Trust this host key"]');

    // The server and its token come from the SSH host: the user types no token.
    await s.waitFor('the server found', async () => ((await textOf(s, 'ssh-found-servers')) ?? '').includes(BASE), 40000);
    assert.match(await textOf(s, 'ssh-found-servers'), /token set/);
    assert.notEqual(readFileSync(sshd.knownHosts, 'utf8').trim(), '', 'the trusted key is in the known hosts');
    await shotIfAsked('ssh-found-servers');
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 40000);
    await waitForTree(s, PROJECT, 'resnet18-cifar10');
    const settings = home.readSettings();
    assert.equal(settings.sshDestination, sshd.destination);
    assert.equal(settings.recentServers[0].sshDestination, sshd.destination);

    // Every call goes to the tunnel's local end.
    const up = await tunnelState(s);
    assert.equal(up.status, 'up');
    assert.equal(up.destination, sshd.destination);
    const firstChild = await tunnelProcess(up.localPort);
    assert.ok(firstChild, 'the ssh child forwards the local port');

    // A download (the host's second HTTP client) and a task window's terminal, through the tunnel.
    await s.clickWhenFree('//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="resnet18-cifar10"]]/div');
    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
    await s.clickWhenFree(dialogButton('Ok'));
    await s.waitFor('the file saved', async () => !(await dialogOpen(s)), 30000);
    const served = await fetch(`${server.url}/files/${PROJECT}/Trained%20models/resnet18-cifar10/best.onnx`, {
      headers: { Authorization: `token ${TOKEN}` },
    });
    assert.equal(readFileSync(path.join(home.dir, 'Downloads', 'best.onnx'), 'utf8'), await served.text());
    await listGpusInTrainWindow(s);

    // A task Run through the tunnel: a conversion typed into a server terminal, to its end.
    await convertThroughTunnel(s, server);

    // The ssh child killed: the host starts another on the same port and the tree carries on.
    process.kill(firstChild, 'SIGKILL');
    await s.waitFor('a new ssh child', async () => {
      const child = await tunnelProcess(up.localPort);
      return child !== null && child !== firstChild && (await tunnelState(s)).status === 'up';
    }, 60000);
    const added = await fetch(`${server.url}/api/contents/${PROJECT}/Trained%20models/after-reconnect`, {
      method: 'PUT',
      headers: { Authorization: `token ${TOKEN}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ type: 'directory' }),
    });
    assert.ok(added.ok, `the model folder was made: ${added.status}`);
    await s.clickWhenFree('[data-testid="model-tree"] button[aria-label="Refresh"]');
    await waitForTree(s, PROJECT, 'after-reconnect');

    // A key the SSH server does not know, and a host key that changed: said in words, never accepted.
    await openFromSettings(s);
    await findServers(s, 'halyard-wrong-key');
    await s.waitFor('authentication refused', async () =>
      /authentication refused/i.test(await description(s, 'sshDestination')), 40000);
    await sshd.rekey();
    await findServers(s, sshd.destination);
    await s.waitFor('the changed key refused', async () =>
      /host key changed/i.test((await textOf(s, 'ssh-host-key-changed')) ?? ''), 40000);
    assert.equal(
      (await s.findAll('//*[@role="dialog"]//button[contains(normalize-space(), "Trust")]')).length,
      0,
      'a changed host key cannot be accepted',
    );
    await shotIfAsked('ssh-host-key-changed');
    await s.clickWhenFree('//*[@role="tab"][normalize-space()="Address"]');
    await s.type(await s.find('input[name="ip"]'), '\uE00C');
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 10000);

    // The server is reached only through the tunnel: with sshd gone and the child killed, the app
    // cannot use the server, which still answers on its own port.
    await sshd.stop();
    const lastChild = await tunnelProcess(up.localPort);
    if (lastChild) process.kill(lastChild, 'SIGKILL');
    await s.waitFor('the tunnel down', async () => (await tunnelState(s)).status !== 'up', 30000);
    await s.clickWhenFree('[data-testid="model-tree"] button[aria-label="Refresh"]');
    await s.waitFor('the notice says why', async () =>
      /^SSH /.test((await textOf(s, 'connection-notice-reason')) ?? ''), 60000);
    assert.match(await textOf(s, 'connection-notice-server'), /halyard-test \(through SSH\)/);
    await shotIfAsked('ssh-tunnel-down');
    assert.equal((await fetch(`${server.url}/api/status`, { headers: { Authorization: `token ${TOKEN}` } })).ok, true);

    // Nothing of the key or the token anywhere in the app's home: settings, logs, page storage.
    const keyBody = sshd.clientKey().split('\n').filter((line) => line && !line.startsWith('-----')).join('');
    assert.deepEqual(filesHolding(home.dir, [TOKEN, keyBody.slice(0, 40)]), []);
    assert.equal(JSON.stringify(home.readSettings()).includes(TOKEN), false);
    assert.ok((await readTree(s)).length > 0);
  } finally {
    await shutdown(app);
    await sshd.remove();
    await server.remove();
    home.remove();
  }
});
