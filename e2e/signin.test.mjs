// Signing in with the simulator's account service: what is kept, what a restart shows, and a
// refused sign-in that stores nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeFirstUseGuide, demoAccount, launch, makeHome, pathname, shutdown, signIn, withApp, waitForPath } from './lib/app.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

test('the demo account signs in without "Remember me"; a restart asks again', { skip }, async () => {
  const home = makeHome();
  let app = await launch(home);
  try {
    const s = app.session;
    await signIn(s, demoAccount());
    await s.waitFor('the main frame', async () => (await pathname(s)).startsWith('/main'));
    // A first sign-in: the welcome page shows the first-use guide.
    await closeFirstUseGuide(s);
    // The model list asks for the server while none is set.
    await s.clickWhenFree('a[href="/main/list"]');
    assert.ok(await s.waitForElement('input[name="ip"]'));
    const settings = home.readSettings();
    assert.equal(settings.username, process.env.DEMO_EMAIL);
    assert.equal(settings.password, undefined);
    assert.equal(settings.isRemember, false);

    await shutdown(app);
    app = await launch(home);
    await waitForPath(app.session, '/login');
    // Only the first-use flag survives, cleared since the guide was shown: the account is forgotten.
    assert.deepEqual(home.readSettings(), { isFirstLogin: false });
  } finally {
    await shutdown(app);
    home.remove();
  }
});

test('a wrong password shows the service message and stores nothing', { skip }, async () => {
  await withApp(null, async (s, home) => {
    await signIn(s, { email: process.env.DEMO_EMAIL, password: 'not-the-password' });
    await s.waitFor('the service message', async () =>
      (await s.execute('return document.body.innerText')).includes('Invalid email or password.'),
    );
    assert.equal(await pathname(s), '/login');
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
  });
});
