// The app as installed from its Debian package (scripts/test-package.sh installs it and sets
// HALYARD_BINARY and HALYARD_DESKTOP_ENTRY): the whole path from start to a task window on the
// installed program, and its desktop entry starting it with the window class the entry names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync, readlinkSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { binary, demoAccount, makeHome, signInAndSetServer, withApp } from './lib/app.mjs';
import { isRunning } from './lib/processes.mjs';
import { serverSettings } from './lib/server.mjs';
import { selectModel, waitForTree } from './lib/tree.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { requestClose, visibleWindows } from './lib/x11.mjs';

const run = promisify(execFile);
const entry = process.env.HALYARD_DESKTOP_ENTRY;
const sourceTree = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const skip =
  (!entry && 'no installed package (scripts/test-package.sh)') ||
  (!(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator');

test('the installed program: sign in, the tree of the demo project, a task window', { skip }, async () => {
  assert.ok(!binary.startsWith(`${sourceTree}/`), `${binary} is the installed program, not the build's`);
  await withApp(null, async (s) => {
    await signInAndSetServer(s, demoAccount(), serverSettings());
    await waitForTree(s, 'demo-project', 'yolox-s-coco');

    await selectModel(s, 'yolox-s-coco');
    const [main] = await s.handles();
    await s.clickWhenFree('//button[@aria-label="New task"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Compress"]');
    const task = await s.waitFor('the Compress window', async () => (await s.handles()).find((h) => h !== main));
    await s.switchTo(task);
    await s.waitForElement('[data-testid="task-page"][data-task="compress"]', 30000);
    assert.equal((await visibleWindows('^Compress$')).length, 1);
  });
});

/** The value of `key` in the [Desktop Entry] group of the entry file. */
function entryValue(key) {
  const line = readFileSync(entry, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${key}=`));
  return line?.slice(key.length + 1) ?? null;
}

/** The WM_CLASS of an X window: [instance, class]. */
async function windowClass(id) {
  const { stdout } = await run('xprop', ['-id', id, 'WM_CLASS']);
  return [...stdout.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

async function windowPid(id) {
  const { stdout } = await run('xdotool', ['getwindowpid', id]);
  return Number(stdout.trim());
}

test('the desktop entry starts the installed program; its window has the class the entry names', { skip }, async () => {
  const home = makeHome();
  let pid = null;
  try {
    assert.equal(entryValue('Exec'), 'halyard');
    // The app that gio starts would inherit pipes to this test and keep them open: no output is
    // read, and gio's own exit says the start was handed over.
    const gio = spawn('gio', ['launch', entry], { env: home.env, stdio: 'ignore' });
    const [status] = await once(gio, 'exit');
    assert.equal(status, 0, 'gio launch');
    const id = await waitFor('the main window', async () => (await visibleWindows('^Halyard$'))[0], 30000);
    pid = await windowPid(id);
    assert.equal(readlinkSync(`/proc/${pid}/exe`), binary);
    assert.equal((await windowClass(id))[1], entryValue('StartupWMClass'));

    // The test desktop has no tray host, so closing the main window quits the app.
    await requestClose('Halyard');
    await waitFor('the app to quit', () => !isRunning(pid), 15000);
    pid = null;
  } finally {
    if (pid !== null && isRunning(pid)) process.kill(pid);
    home.remove();
  }
});
