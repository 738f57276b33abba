// The welcome page on the real app against the simulator: the first-use guide once per
// installation, and the toolkit's version read through a server terminal that does not stay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { demoAccount, launch, makeHome, rememberedDemoAccount, shutdown, signIn, waitForPath, withApp } from './lib/app.mjs';
import { serverSettings, terminalNamesButSnapshots } from './lib/server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.DEMO_EMAIL) && 'no simulator';
const base = () => process.env.HALYARD_JUPYTER_URL.replace(/\/$/, '');
const terminalNames = terminalNamesButSnapshots;

/** The version of the toolkit stand-in, as its package metadata names it. */
const standInVersion = () =>
  readdirSync(path.join(root, 'sim/pylib'))
    .map((name) => /^halyard-(.+)\.dist-info$/.exec(name)?.[1])
    .find(Boolean);

const guideShown = (s) => s.execute(`return !!document.querySelector('[data-testid="first-use-guide"]')`);
const text = (s, testId) => s.execute(`return document.querySelector('[data-testid="${testId}"]')?.textContent ?? null`);

/** Starts the app in `home`, signs in with the demo account and waits for the welcome page. */
async function signedInSession(home, body) {
  const app = await launch(home);
  try {
    await waitForPath(app.session, '/login', 30000);
    await signIn(app.session, demoAccount());
    await waitForPath(app.session, '/main/guide', 30000);
    await app.session.waitForElement('[data-testid="welcome-page"]');
    return await body(app.session);
  } finally {
    await shutdown(app);
  }
}

test('the first login shows the first-use guide, a later login does not', { skip }, async () => {
  const home = makeHome();
  try {
    await signedInSession(home, async (s) => {
      await s.waitFor('the guide', () => guideShown(s));
      const heading = () => s.execute(`return document.querySelector('[data-testid="guide-slide"] h2')?.textContent`);
      assert.equal(await heading(), '🥳 Welcome to Halyard 🥳');
      for (const expected of ['Halyard Trainer', 'Halyard Interface', 'Create Project Directory']) {
        await s.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="Next"]');
        await s.waitFor(expected, async () => (await heading()) === expected);
      }
      await s.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="OK"]');
      await s.waitFor('the guide to close', async () => !(await guideShown(s)));
      // Cleared when it opened, for good.
      assert.equal(home.readSettings().isFirstLogin, false);
    });
    await signedInSession(home, async (s) => {
      await delay(3000);
      assert.equal(await guideShown(s), false, 'not shown again');
      assert.equal(home.readSettings().isFirstLogin, false);
    });
  } finally {
    home.remove();
  }
});

test('the version line shows the stand-in package\'s version, and no version terminal is left', { skip }, async () => {
  const before = await terminalNames();
  const newTerminals = async () => (await terminalNames()).filter((name) => !before.includes(name));
  const shownVersion = `Python Package version ${standInVersion()}`;
  // A remembered account with a server: the app opens on the model list; the Guide is a visit.
  await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project' }, async (s) => {
    await waitForPath(s, '/main/list', 30000);
    for (let visit = 1; visit <= 2; visit += 1) {
      await s.clickWhenFree('a[href="/main/guide"]');
      await s.waitForElement('[data-testid="welcome-page"]');
      assert.equal(await text(s, 'app-version'), 'current version 0.1.16');
      await s.waitFor(`the package version, visit ${visit}`, async () => (await text(s, 'package-version')) === shownVersion, 30000);
      await s.waitFor(`the version terminal to go, visit ${visit}`, async () => (await newTerminals()).length === 0, 15000);
      assert.equal(await guideShown(s), false, 'not a first login');
      await s.clickWhenFree('a[href="/main/list"]');
      await waitForPath(s, '/main/list');
    }
  });
});
