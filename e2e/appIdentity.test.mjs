// The app's windows say which application they belong to in the way the session reads it, so that
// docks and window lists put them under the desktop entry's icon: under Wayland the toplevel's app
// id is the application id (the entry's file name), under X11 the WM_CLASS class is the entry's
// StartupWMClass. The suite runs this under X11 (with-desktop.sh) and under Wayland
// (with-wayland.sh). The app is started as a user starts it, without WebDriver.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { binary, bundleId, makeHome } from './lib/app.mjs';
import { isRunning, processTree } from './lib/processes.mjs';
import { onWayland } from './lib/screenshot.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { visibleWindows } from './lib/x11.mjs';

const run = promisify(execFile);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const entryFile = path.join(root, 'packaging', `${bundleId}.desktop`);

function entryValue(key) {
  const line = readFileSync(entryFile, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${key}=`));
  return line?.slice(key.length + 1) ?? null;
}

/** Starts the app in a fresh home with `env` added; its error output is collected in `output`. */
function start(home, env = {}) {
  const child = spawn(binary, [], { env: { ...home.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  const app = { child, output: '' };
  child.stderr.on('data', (d) => {
    app.output += String(d);
  });
  return app;
}

function stop({ child }) {
  for (const pid of processTree(child.pid).reverse()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

test(`the main window names the application as the desktop entry does (${onWayland() ? 'Wayland app id' : 'X11 class'})`, async () => {
  const home = makeHome();
  // GTK's protocol trace is the one place a Wayland client's app id can be read back.
  const app = start(home, onWayland() ? { WAYLAND_DEBUG: 'client' } : {});
  try {
    if (onWayland()) {
      const ids = await waitFor('the toplevel to get its app id', () => {
        const found = [...app.output.matchAll(/xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)/g)].map((m) => m[1]);
        return found.length > 0 && found;
      }, 30000);
      assert.deepEqual([...new Set(ids)], [bundleId]);
    } else {
      const id = await waitFor('the main window', async () => {
        for (const window of await visibleWindows('^Halyard$')) {
          const { stdout } = await run('xdotool', ['getwindowpid', window]);
          if (Number(stdout.trim()) === app.child.pid) return window;
        }
        return null;
      }, 30000);
      const { stdout } = await run('xprop', ['-id', id, 'WM_CLASS']);
      const [instance, windowClass] = [...stdout.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
      assert.equal(windowClass, entryValue('StartupWMClass'));
      assert.equal(instance, bundleId);
    }
    assert.ok(isRunning(app.child.pid), 'the app still runs');
  } finally {
    stop(app);
    home.remove();
  }
});
