// The app as a user starts it (no WebDriver): with a tray host, closing the main window hides the
// app, and a second launch or the tray's Open brings it back where it was; without a tray host
// (the icon could not be seen) closing the main window quits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';
import { binary, makeHome } from './lib/app.mjs';
import { appBusName, clickTrayItem, startTrayHost } from './lib/tray.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { moveWindow, requestClose, visibleWindows, windowPosition } from './lib/x11.mjs';

function start(home) {
  const child = spawn(binary, [], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  child.stdout.on('data', (d) => (child.output += d));
  child.stderr.on('data', (d) => (child.output += d));
  child.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return child;
}

/** Starts the app in a fresh home and runs `body(app, home)`; stops the app if it still runs. */
async function withStartedApp(body) {
  const home = makeHome();
  const app = start(home);
  try {
    await waitFor('the main window', async () => (await visibleWindows('^Halyard$')).length === 1);
    await body(app, home);
  } finally {
    if (app.exitCode === null && app.signalCode === null) app.kill('SIGTERM');
    await app.exited;
    home.remove();
  }
}

async function closeAndExpectHidden(app) {
  await requestClose('Halyard');
  await waitFor('the main window to hide', async () => (await visibleWindows('^Halyard$')).length === 0);
  await delay(500);
  assert.equal(app.exitCode, null, `the app keeps running while hidden: ${app.output}`);
}

async function closeAndExpectQuit(app) {
  await requestClose('Halyard');
  await waitFor('the app to end', () => app.exitCode !== null || app.signalCode !== null);
  assert.equal(app.exitCode, 0, app.output);
}

const mainWindow = () => waitFor('the main window shown', async () => (await visibleWindows('^Halyard$'))[0]);

test('with a tray host, close hides the main window; a second launch and tray Open bring it back where it was', async () => {
  const trayHost = await startTrayHost();
  try {
    await withStartedApp(async (app, home) => {
      await trayHost.waitForItem();
      // Spots where the whole window fits on the screen, which a window manager keeps it within.
      const ways = [
        ['tray Open', { x: 371, y: 207 }, async () => clickTrayItem(await appBusName(), 'Open')],
        ['a second launch', { x: 201, y: 127 }, async () => {
          const second = start(home);
          assert.equal(await second.exited, 0, `second launch exits 0: ${second.output}`);
        }],
      ];
      for (const [how, spot, bringBack] of ways) {
        const id = await mainWindow();
        const placed = await windowPosition(id);
        await moveWindow(id, spot.x, spot.y);
        const moved = await waitFor('the move', async () => {
          const now = await windowPosition(id);
          return (now.x !== placed.x || now.y !== placed.y) && now;
        });
        await closeAndExpectHidden(app);
        await bringBack();
        const shown = await mainWindow();
        await waitFor(`the main window back at ${moved.x},${moved.y} after ${how}`, async () =>
          JSON.stringify(await windowPosition(shown)) === JSON.stringify(moved));
      }
    });
  } finally {
    await trayHost.stop();
  }
});

test('without a tray host, closing the main window quits with status 0', async () => {
  await withStartedApp(async (app) => {
    await closeAndExpectQuit(app);
  });
});

test('the tray host is followed as it comes and goes', async () => {
  await withStartedApp(async (app) => {
    const trayHost = await startTrayHost();
    try {
      await trayHost.waitForItem();
      await closeAndExpectHidden(app);
      // Hidden with no tray left to bring it back: the main window shows itself again.
      await trayHost.stop();
      await mainWindow();
    } finally {
      await trayHost.stop();
    }
    await closeAndExpectQuit(app);
  });
});
