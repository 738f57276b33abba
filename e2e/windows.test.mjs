// Windows, events between them and the host, and the tray menu, on the real app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { createWindow, hostCall, pathname, withApp, waitForPath } from './lib/app.mjs';
import { appBusName, clickTrayItem, startTrayHost, trayShape } from './lib/tray.mjs';
import { makeProject, removeTree, serverSettings } from './lib/server.mjs';
import { requestClose, visibleWindows } from './lib/x11.mjs';

const SIGNED_OUT = ['Open', '-', 'Logout (disabled)', '-', 'Quit'];
const SIGNED_IN = ['Open', '-', 'Logout', '-', 'Quit'];

const remembered = { username: 'ada@example.com', password: 'pw-123', isRemember: true, isFirstLogin: false };

async function recordEvents(session, name) {
  await session.execute(
    `window.__seen = window.__seen || {}; window.__seen[${JSON.stringify(name)}] = [];
     window.__host.event.listen(${JSON.stringify(name)}, (e) =>
       window.__seen[${JSON.stringify(name)}].push('payload' in e ? e.payload : '<none>'));`,
  );
}

const seen = (session, name) => session.execute(`return window.__seen[${JSON.stringify(name)}]`);

test('the tray follows the sign-in state; signing out closes the extra windows', async () => {
  await withApp(null, async (s) => {
    await waitForPath(s, '/login');
    const bus = await appBusName();
    assert.deepEqual(await trayShape(bus), SIGNED_OUT);

    await hostCall(s, "window.__host.event.emit('transfer-login-info', true)");
    await s.waitFor('Logout enabled', async () => JSON.stringify(await trayShape(bus)) === JSON.stringify(SIGNED_IN));

    for (const [label, url] of [['Train', '/main/examplecode/train'], ['Visualization', '/main/visualization']]) {
      assert.deepEqual(await createWindow(s, label, url), { ok: true, value: null });
    }
    await s.waitFor('three windows', async () => (await s.handles()).length === 3);

    // A text payload is not the boolean true: signed out.
    await hostCall(s, "window.__host.event.emit('transfer-login-info', 'true')");
    await s.waitFor('Logout disabled', async () => JSON.stringify(await trayShape(bus)) === JSON.stringify(SIGNED_OUT));
    await s.waitFor('the extra windows to close', async () => (await s.handles()).length === 1);
    assert.deepEqual(await s.execute('return window.__host.window.labels()'), ['main']);

    // An event without payload changes nothing.
    await hostCall(s, "window.__host.event.emit('transfer-login-info', true)");
    await s.waitFor('Logout enabled', async () => JSON.stringify(await trayShape(bus)) === JSON.stringify(SIGNED_IN));
    await hostCall(s, "window.__host.event.emit('transfer-login-info')");
    await delay(500);
    assert.deepEqual(await trayShape(bus), SIGNED_IN);
  });
});

test('events reach every window; tray Logout is announced to the pages', async () => {
  await withApp(remembered, async (s) => {
    await waitForPath(s, '/main/list');
    const [mainHandle] = await s.handles();
    await createWindow(s, 'Train', '/main/examplecode/train');
    const trainHandle = await s.waitFor('the Train window', async () => (await s.handles()).find((h) => h !== mainHandle));

    await recordEvents(s, 'ping');
    await recordEvents(s, 'logout-from-tray');
    await s.switchTo(trainHandle);
    await s.waitFor('the Train page bridge', async () => s.execute('return !!window.__host'));
    await recordEvents(s, 'ping');
    await hostCall(s, "window.__host.event.emit('ping', {n: 1})");
    await hostCall(s, "window.__host.event.emit('ping')");
    await s.waitFor('the emitter to hear itself', async () => (await seen(s, 'ping')).length === 2);
    assert.deepEqual(await seen(s, 'ping'), [{ n: 1 }, '<none>']);
    await s.switchTo(mainHandle);
    assert.deepEqual(await seen(s, 'ping'), [{ n: 1 }, '<none>']);

    const bus = await appBusName();
    await s.waitFor('Logout enabled by the auth guard', async () => JSON.stringify(await trayShape(bus)) === JSON.stringify(SIGNED_IN));
    await clickTrayItem(bus, 'Logout');
    await s.waitFor('logout-from-tray in main', async () => (await seen(s, 'logout-from-tray')).length === 1);
    assert.deepEqual(await seen(s, 'logout-from-tray'), ['']);
  });
});

test('tray Open brings back the hidden main window with its page intact', async () => {
  // Closing hides only where a tray host shows the icon that brings the window back.
  const trayHost = await startTrayHost();
  try {
    await withApp(null, async (s) => {
      await waitForPath(s, '/login');
      await trayHost.waitForItem();
      await s.execute('window.__marker = 42');
      await requestClose('Halyard');
      await s.waitFor('main hidden', async () => (await visibleWindows('^Halyard$')).length === 0);
      await clickTrayItem(await appBusName(), 'Open');
      await s.waitFor('main shown', async () => (await visibleWindows('^Halyard$')).length === 1);
      assert.equal(await s.execute('return window.__marker'), 42);
      assert.equal(await pathname(s), '/login');
    });
  } finally {
    await trayHost.stop();
  }
});

test('tray Quit ends the process with status 0 while task windows are open', async () => {
  await withApp(remembered, async (s, home) => {
    await waitForPath(s, '/main/list');
    await createWindow(s, 'Compress', '/main/examplecode/compress');
    await s.waitFor('two windows', async () => (await s.handles()).length === 2);
    await clickTrayItem(await appBusName(), 'Quit');
    const status = await s.waitFor('the exit status', async () =>
      existsSync(home.exitStatusFile) ? readFileSync(home.exitStatusFile, 'utf8').trim() : null,
    );
    assert.equal(status, '0');
  }, { recordExit: true });
});

test('bad host calls fail with a clear text; commands are answered', async () => {
  await withApp(null, async (s) => {
    const cases = [
      ["window.__host.invoke('format_disk', {})", 'command format_disk not found'],
      ["window.__host.invoke('change_main_window_size', {width: '1200', height: 800})", "invalid argument 'width' of change_main_window_size"],
      ["window.__host.invoke('save_file', {url: 'http://127.0.0.1:9/x'})", "missing argument 'filename' of save_file"],
      ["window.__host.opener.open('file:///etc/passwd')", 'Not allowed to open file:///etc/passwd'],
      ["window.__host.window.focus('Nowhere')", 'no window labelled Nowhere'],
      ["window.__host.window.setTitle(42)", "invalid argument 'title' of window.setTitle"],
    ];
    for (const [call, error] of cases) {
      assert.deepEqual(await hostCall(s, call), { ok: false, error }, call);
    }
    assert.deepEqual(await hostCall(s, "window.__host.invoke('change_main_window_size', {width: 1200, height: 800})"), { ok: true, value: null });
  });
});

test('starting Train twice keeps one Train window and sends it the preset again', { skip: !process.env.HALYARD_JUPYTER_URL && 'no simulator' }, async () => {
  const project = `empty-${process.pid}`;
  await makeProject(project);
  try {
    await withApp({ ...remembered, ...serverSettings(), projectPath: project }, async (s) => {
      const [mainHandle] = await s.handles();
      await s.clickWhenFree('[data-testid="empty-project"] button');
      const trainHandle = await s.waitFor('the Train window', async () => (await s.handles()).find((h) => h !== mainHandle));
      await s.switchTo(trainHandle);
      await s.waitForElement('[data-testid="task-page"]', 20000);
      await recordEvents(s, 'data-transfer-train');

      await s.switchTo(mainHandle);
      await s.clickWhenFree('[data-testid="empty-project"] button');
      await s.switchTo(trainHandle);
      await s.waitFor('the preset sent again', async () => (await seen(s, 'data-transfer-train')).length >= 1);
      const [preset] = await seen(s, 'data-transfer-train');
      assert.equal(preset.task, 'train');
      assert.ok(Array.isArray(preset.datasets) || typeof preset.datasets === 'object');
      assert.equal((await s.handles()).length, 2);
      assert.deepEqual((await s.execute('return window.__host.window.labels()')).sort(), ['Train', 'main']);
    });
  } finally {
    await removeTree(project);
  }
});
