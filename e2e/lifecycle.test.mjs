// The app as a user starts it (no WebDriver): closing the main window hides the app, and a second
// launch brings the running instance forward instead of starting another.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';
import { binary, makeHome } from './lib/app.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { requestClose, visibleWindows } from './lib/x11.mjs';

function start(home) {
  const child = spawn(binary, [], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  child.stdout.on('data', (d) => (child.output += d));
  child.stderr.on('data', (d) => (child.output += d));
  child.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return child;
}

test('close hides the main window, the process stays, a second launch brings it back', async () => {
  const home = makeHome();
  const first = start(home);
  try {
    await waitFor('the main window', async () => (await visibleWindows('^Halyard$')).length === 1);

    await requestClose('Halyard');
    await waitFor('the main window to hide', async () => (await visibleWindows('^Halyard$')).length === 0);
    await delay(500);
    assert.equal(first.exitCode, null, 'the app keeps running while hidden');

    const second = start(home);
    assert.equal(await second.exited, 0, `second launch exits 0: ${second.output}`);
    await waitFor('the main window to come back', async () => (await visibleWindows('^Halyard$')).length === 1);
    assert.equal(first.exitCode, null);
  } finally {
    first.kill('SIGTERM');
    await first.exited;
    home.remove();
  }
});
