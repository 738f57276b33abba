// Start-up of the real app under WebDriver: the main window, the splash decision, the settings
// file and routes loaded straight into new windows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createWindow, pathname, waitForPath, withApp } from './lib/app.mjs';
import { startScreenSampler } from './lib/screen.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { visibleWindows, windowGeometry } from './lib/x11.mjs';

function storedPassword(home) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', 'com.halyard.onprem', 'account', 'password'], {
      env: home.env,
    }).toString();
  } catch {
    return null;
  }
}

test('first start: one main window at "/", spinner, then the login page', async () => {
  await withApp(null, async (s, home) => {
    assert.equal((await s.handles()).length, 1);
    assert.deepEqual(await s.execute('return window.__host.window.labels()'), ['main']);
    assert.equal(await s.execute('return window.__host.window.label'), 'main');
    assert.equal(await pathname(s), '/');
    // The page draws once its settings are read; the spinner stays for the second before it moves on.
    await s.waitFor('the splash with its busy spinner', () =>
      s.execute('return !!document.querySelector(\'[data-testid="splash"] [role="progressbar"]\')'),
    );
    assert.equal(await pathname(s), '/', 'the spinner shows on the splash page, before the login page');

    const [id] = await visibleWindows('^Halyard$');
    assert.ok(id, 'a visible window titled "Halyard"');
    assert.deepEqual(await windowGeometry(id), { width: 1200, height: 800 });

    await waitForPath(s, '/login');
    assert.ok(await s.waitForElement('[data-testid="login-page"]'));
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
    // The login page asks for 860 x 640, below the main window's minimum.
    await s.waitFor('the login size', async () => {
      const { width, height } = await windowGeometry(id);
      return width === 860 && height === 640;
    });
  });
});

test('a remembered account lands on the model list; its password leaves the settings file', async () => {
  // A file written by an earlier release, with the password in the clear.
  const settings = { username: 'ada@example.com', password: 'pw-123', isRemember: true, isFirstLogin: false };
  await withApp(settings, async (s, home) => {
    await waitForPath(s, '/main/list');
    assert.ok(await s.waitForElement('[data-testid="model-list"]'));
    const [mainWindow] = await visibleWindows('^Halyard$');
    await s.waitFor('the main frame size', async () => {
      const { width, height } = await windowGeometry(mainWindow);
      return width === 1200 && height === 800;
    });
    const settings = home.readSettings();
    assert.equal(settings.password, undefined, 'no password in setting.json');
    assert.equal(settings.username, 'ada@example.com');
    assert.equal(storedPassword(home), 'pw-123');

    // A route loaded straight into a new window shows that route, not an error page.
    const [mainHandle] = await s.handles();
    assert.deepEqual(await createWindow(s, 'Train', '/main/examplecode/train'), { ok: true, value: null });
    const trainHandle = await s.waitFor('a second window', async () =>
      (await s.handles()).find((h) => h !== mainHandle),
    );
    assert.deepEqual((await s.execute('return window.__host.window.labels()')).sort(), ['Train', 'main']);
    await s.switchTo(trainHandle);
    await s.waitFor('the train task page', async () => (await s.text(await s.find('[data-testid="task-page"]'))).includes('train'), 20000);
    assert.equal(await pathname(s), '/main/examplecode/train');
    assert.equal(await s.execute('return window.__host.window.label'), 'Train');

    const duplicate = await createWindow(s, 'Train', '/main/examplecode/train');
    assert.equal(duplicate.ok, false);
  });
});

test('an account that is not remembered is forgotten and the login page shows', async () => {
  const settings = {
    username: 'ada@example.com',
    isRemember: false,
    isFirstLogin: false,
    jupyterIp: 'http://127.0.0.1',
    jupyterPort: '8888',
  };
  await withApp(settings, async (s, home) => {
    await waitForPath(s, '/login');
    await s.waitFor('the reset settings file', async () => {
      const settings = home.readSettings();
      return settings && Object.keys(settings).length === 1;
    });
    assert.deepEqual(home.readSettings(), { isFirstLogin: false });
  });
});

test('an unreadable settings file is a first start and is kept aside', async () => {
  const broken = '{"username": "ada@exa';
  const prepare = (home) => {
    home.writeSettings({});
    writeFileSync(home.settingsFile, broken);
  };
  await withApp(null, async (s, home) => {
    await waitForPath(s, '/login');
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
    assert.equal(readFileSync(`${home.settingsFile}.unreadable`, 'utf8'), broken);
  }, { prepare });
});

test('start-up reaches the login page without a Secret Service or a writable configuration folder', async () => {
  const cases = [
    ['no session bus, so no Secret Service', (home) => ({ DBUS_SESSION_BUS_ADDRESS: `unix:path=${home.dir}/no-bus` })],
    ['a configuration folder that cannot be created', (home) => {
      writeFileSync(path.join(home.dir, 'not-a-folder'), '');
      return { XDG_CONFIG_HOME: path.join(home.dir, 'not-a-folder') };
    }],
  ];
  for (const [name, environment] of cases) {
    await withApp(null, async (s) => {
      await waitForPath(s, '/login');
    }, { prepare: (home) => Object.assign(home.env, environment(home)) });
  }
});

test('no white window area is on screen at any point of start-up', async () => {
  const cases = [
    ['a first start, to the login page', null, '/login', { width: 860, height: 640 }],
    ['a remembered account, to the model list', { username: 'ada@example.com', password: 'pw-123', isRemember: true, isFirstLogin: false }, '/main/list', { width: 1200, height: 800 }],
  ];
  for (const [name, settings, page, size] of cases) {
    const worstFrame = path.join(tmpdir(), `halyard-start-${process.pid}-${page.replaceAll('/', '_')}.png`);
    const sampler = startScreenSampler(worstFrame);
    await waitFor('the first frame', () => sampler.frames.length > 0);
    await withApp(settings, async (s) => {
      await waitForPath(s, page);
      const [id] = await visibleWindows('^Halyard$');
      await s.waitFor('the page size', async () => JSON.stringify(await windowGeometry(id)) === JSON.stringify(size));
      const seen = sampler.frames.length;
      await s.waitFor('a few frames more', async () => sampler.frames.length >= seen + 5);
      await sampler.stop();
    });
    const white = sampler.frames.filter((f) => f.whiteBlocks > 0);
    const most = Math.max(...sampler.frames.map((f) => f.whiteBlocks));
    assert.equal(white.length, 0,
      `${name}: ${white.length} of ${sampler.frames.length} frames show white, up to ${most} blocks (the whitest: ${worstFrame})`);
  }
});
