// Pages outside the app on a desktop without any browser (the test desktop has none): each link
// says that no browser could be started and shows the address to copy, in the window it was
// clicked in, instead of doing nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { rememberedDemoAccount, withApp } from './lib/app.mjs';
import { readClipboard } from './lib/clipboard.mjs';
import { serverSettings } from './lib/server.mjs';

const run = promisify(execFile);
const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.DEMO_EMAIL) && 'no simulator';

async function hasBrowser() {
  const { stdout } = await run('gio', ['mime', 'x-scheme-handler/https']).catch((error) => error);
  return !/No default applications/.test(String(stdout));
}

const dialog = (s) =>
  s.execute(`const d = document.querySelector('[role="dialog"]');
    return d && { title: d.querySelector('h2')?.textContent ?? '', address: d.querySelector('[data-testid="unopened-address"]')?.value ?? null };`);

/** Clicks `xpath`, expects the address dialog with an address that passes `check`, closes it. */
async function expectAddressShown(s, xpath, check) {
  await s.clickWhenFree(xpath);
  const shown = await s.waitFor('the address dialog', () => dialog(s), 20000);
  assert.equal(shown.title, 'No browser could be started');
  assert.ok(check(shown.address), `the address shown: ${shown.address}`);
  await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Close"]');
  await s.waitFor('the dialog gone', async () => (await dialog(s)) === null);
}

const web = (address) => /^https?:\/\/\S+$/.test(address ?? '');

test('without a browser, links show their address to copy', { skip }, async (t) => {
  if (await hasBrowser()) {
    t.skip('this desktop has a default browser');
    return;
  }
  await withApp(null, async (s) => {
    await s.waitForElement('[data-testid="login-page"]', 30000);
    await expectAddressShown(s, '//button[normalize-space()="Reset Password"]', web);
    await expectAddressShown(s, '//button[normalize-space()="sign up"]', web);
  });
  await withApp({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project' }, async (s) => {
    await s.clickWhenFree('a[href="/main/guide"]', 30000);
    await expectAddressShown(s, '(//li//button)[1]', web);
    await expectAddressShown(s, '//button[@aria-label="Account portal"]', web);
    // The same address reaches the clipboard for pasting into a browser elsewhere.
    await s.clickWhenFree('//button[@aria-label="Account portal"]');
    const { address } = await s.waitFor('the address dialog', () => dialog(s), 20000);
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Copy"]');
    await s.waitForElement('//*[@role="dialog"]//button[normalize-space()="Copied!"]');
    assert.ok(web(address));
    assert.equal(await readClipboard(), address);
  });
});
