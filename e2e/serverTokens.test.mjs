// A token belongs to one server. Two servers that each ask for their own token, the second behind
// a recording proxy: switching to the second in the Server Host dialog (opened from Settings,
// with the focus in its first field) without typing a token never puts the first server's token
// on the second's wire, and the dialog asks for a token at the Token field; switching back shows
// the first server's token again, and it still works.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { guardedServer } from './lib/guardedServer.mjs';
import { startRecordingProxy } from './lib/proxy.mjs';
import { shotIfAsked } from './lib/screenshot.mjs';
import { waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const TOKEN_A = `e2e-${process.pid}-token-of-a`;
const TOKEN_B = `e2e-${process.pid}-token-of-b`;

const dialogOpen = (s) => s.execute(`return document.querySelectorAll('[role="dialog"]').length > 0`);
const fieldValue = (s, name) => s.execute(`return document.querySelector('input[name="${name}"]')?.value ?? null`);
const invalid = (s, name) =>
  s.execute(`return document.querySelector('input[name="${name}"]')?.getAttribute('aria-invalid') === 'true'`);
const description = (s, name) =>
  s.execute(
    `const input = document.querySelector('input[name="${name}"]');
     const id = input?.getAttribute('aria-describedby');
     return id ? document.getElementById(id)?.textContent ?? '' : ''`,
  );

async function typeInto(s, name, text) {
  // Select all and delete, as a user does.
  await s.type(await s.find(`input[name="${name}"]`), `\uE009a\uE009\uE003${text}`);
}

async function typeServer(s, ip, port) {
  await typeInto(s, 'ip', ip);
  await typeInto(s, 'port', port);
}

const submit = (s) => s.clickWhenFree('//*[@role="dialog"]//button[@type="submit"]');

async function openFromSettings(s) {
  await s.clickWhenFree('button[aria-label="Settings"]');
  await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
  await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]');
}

test('switching servers never carries one server\'s token to another', { skip }, async () => {
  const a = guardedServer({ token: TOKEN_A, base: '/user/alice/' });
  const b = guardedServer({ token: TOKEN_B, base: '/user/bob/' });
  await Promise.all([a.start(), b.start()]);
  const proxy = await startRecordingProxy(`http://127.0.0.1:${b.port}`);
  const home = makeHome();
  home.writeSettings(rememberedDemoAccount());
  const app = await launch(home);
  const s = app.session;
  try {
    // The first server, with its token.
    await s.waitForElement('//*[@role="dialog"]//h2[normalize-space()="Server Host"]', 30000);
    await typeServer(s, 'http://127.0.0.1/user/alice/', a.port);
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Advanced"]');
    await typeInto(s, 'token', TOKEN_A);
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await waitForTree(s, 'demo-project');

    // The second, from Settings, without a token: Enter works at once, since the focus is in a field.
    await openFromSettings(s);
    await s.waitFor('the focus in the address', async () =>
      s.execute(`return document.activeElement?.getAttribute('name') === 'ip'`));
    assert.equal(await fieldValue(s, 'token'), TOKEN_A, "the dialog shows the saved server's token");
    await typeServer(s, 'http://127.0.0.1/user/bob/', String(proxy.port));
    assert.equal(await fieldValue(s, 'token'), '', 'a new address starts without a token');
    await s.type(await s.find('input[name="port"]'), '\uE007');
    await s.waitFor('the token asked for', async () => (await description(s, 'token')) === 'The server asks for a token', 20000);
    assert.ok(proxy.credentials.length > 0, 'the second server was asked');
    assert.deepEqual(proxy.credentials.filter((sent) => sent?.includes(TOKEN_A)), [], "the first server's token never reached the second");
    assert.equal(await invalid(s, 'token'), true);
    assert.equal(await invalid(s, 'ip'), false, 'only the field at fault turns red');
    assert.equal(await invalid(s, 'port'), false);
    await shotIfAsked('token-error');

    // Back to the first: its token shows again, and works.
    await typeServer(s, 'http://127.0.0.1/user/alice/', a.port);
    await s.waitFor("the first server's token shown again", async () => (await fieldValue(s, 'token')) === TOKEN_A);
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await waitForTree(s, 'demo-project');

    // The second with its own token works, and only its own token ever went to it.
    await openFromSettings(s);
    await typeServer(s, 'http://127.0.0.1/user/bob/', String(proxy.port));
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Advanced"]');
    await typeInto(s, 'token', TOKEN_B);
    await submit(s);
    await s.waitFor('the dialog closed', async () => !(await dialogOpen(s)), 30000);
    await waitForTree(s, 'demo-project');
    assert.deepEqual(
      [...new Set(proxy.credentials.filter(Boolean))],
      [`token ${TOKEN_B}`],
      'the second server only ever saw its own token',
    );
    // Both servers are offered now, without their tokens in the settings file.
    const { recentServers } = home.readSettings();
    assert.deepEqual(recentServers.map((server) => server.jupyterIp), ['http://127.0.0.1/user/bob/', 'http://127.0.0.1/user/alice/']);
    assert.equal(JSON.stringify(home.readSettings()).includes('token-of'), false);
  } finally {
    await shutdown(app);
    await proxy.close();
    await Promise.all([a.remove(), b.remove()]);
    home.remove();
  }
});
