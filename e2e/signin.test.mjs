// Signing in with the simulator's account service, and a refused sign-in that stores nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, makeHome, pathname, shutdown } from './lib/app.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

async function fillLogin(s, email, password) {
  await s.type(await s.waitForElement('input[name="username"]'), email);
  await s.type(await s.find('input[name="password"]'), password);
}

test('signing in with the demo account stores it without its password', { skip }, async () => {
  const home = makeHome();
  const app = await launch(home);
  const s = app.session;
  try {
    await fillLogin(s, process.env.DEMO_EMAIL, process.env.DEMO_PASSWORD);
    await s.clickWhenFree('button[type="submit"]');
    await s.waitFor('the main frame', async () => (await pathname(s)).startsWith('/main'));
    // The model list asks for the server while none is set.
    await s.clickWhenFree('a[href="/main/list"]');
    assert.ok(await s.waitForElement('input[name="ip"]'));
    const settings = home.readSettings();
    assert.equal(settings.username, process.env.DEMO_EMAIL);
    assert.equal(settings.password, undefined);
  } finally {
    await shutdown(app);
    home.remove();
  }
});

test('a wrong password shows the service message and stores nothing', { skip }, async () => {
  const home = makeHome();
  const app = await launch(home);
  const s = app.session;
  try {
    await fillLogin(s, process.env.DEMO_EMAIL, 'not-the-password');
    await s.clickWhenFree('button[type="submit"]');
    await s.waitFor('the service message', async () =>
      (await s.execute('return document.body.innerText')).includes('Invalid email or password.'),
    );
    assert.equal(await pathname(s), '/login');
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
  } finally {
    await shutdown(app);
    home.remove();
  }
});
