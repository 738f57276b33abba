// Starts the real app under WebKitWebDriver in an isolated home, with the environment of the
// test run (Xvfb display, session bus and unlocked keyring are set up by scripts/with-desktop.sh).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Driver } from './webdriver.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binary = process.env.HALYARD_BINARY ?? path.join(root, 'build/host/halyard');
export const bundleId = 'com.halyard.onprem';

/** A fresh per-test home with its own XDG folders. */
export function makeHome() {
  const dir = mkdtempSync(path.join(tmpdir(), 'halyard-e2e-'));
  const env = {
    ...process.env,
    HOME: dir,
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_CACHE_HOME: path.join(dir, 'cache'),
    XDG_RUNTIME_DIR: path.join(dir, 'run'),
    HALYARD_CONSOLE: '1',
    // WebKit's processes may still write their GPU shader cache while a test cleans up.
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
  mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  const settingsFile = path.join(env.XDG_CONFIG_HOME, bundleId, 'setting.json');
  return {
    dir,
    env,
    settingsFile,
    exitStatusFile: path.join(dir, 'exit-status'),
    writeSettings(object) {
      mkdirSync(path.dirname(settingsFile), { recursive: true });
      writeFileSync(settingsFile, JSON.stringify(object));
    },
    readSettings() {
      return existsSync(settingsFile) ? JSON.parse(readFileSync(settingsFile, 'utf8')) : null;
    },
    remove() {
      // The app's last processes may still be ending; a folder left behind fails no test.
      try {
        rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.warn(`could not remove ${dir}: ${e.message}`);
      }
    },
  };
}

/**
 * Starts the app under WebDriver; returns {driver, session}. With `recordExit`, the app runs
 * through a wrapper that writes its exit status to `home.exitStatusFile`; with `fileSizeLimit`
 * (bytes), under that limit on the size of the files it writes.
 */
export async function launch(home, { recordExit = false, fileSizeLimit } = {}) {
  const driver = await Driver.start(home.env);
  let program = binary;
  if (recordExit || fileSizeLimit) {
    program = path.join(home.dir, 'halyard-wrapped');
    const run = `${fileSizeLimit ? `prlimit --fsize=${fileSizeLimit} ` : ''}"${binary}" "$@"`;
    const script = recordExit ? `${run}\necho $? > "${home.exitStatusFile}"` : `exec ${run}`;
    writeFileSync(program, `#!/bin/sh\n${script}\n`, { mode: 0o755 });
  }
  try {
    const session = await driver.newSession(program);
    return { driver, session };
  } catch (e) {
    await driver.stop();
    throw new Error(`${e.message}\n${driver.log.join('')}`);
  }
}

export async function shutdown({ driver, session }) {
  await session.close();
  await driver.stop();
}

/**
 * Starts the app in a fresh home holding `settings` (none for a first start), runs
 * `body(session, home)`, then stops the app and removes the home. `prepare(home)` runs before the
 * start; `recordExit` and `fileSizeLimit` are as for `launch`.
 */
export async function withApp(settings, body, { prepare, recordExit = false, fileSizeLimit } = {}) {
  const home = makeHome();
  if (settings) home.writeSettings(settings);
  prepare?.(home);
  const app = await launch(home, { recordExit, fileSizeLimit });
  try {
    return await body(app.session, home);
  } finally {
    await shutdown(app);
    home.remove();
  }
}

/** Calls a `window.__host` operation in the current window and returns its result. */
export function hostCall(session, expression) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => (${expression}))
       .then((value) => done({ ok: true, value: value === undefined ? null : value }),
             (e) => done({ ok: false, error: String(e && e.message ? e.message : e) }));`,
  );
}

/** Opens a window through the host, as the UI's window openers do. */
export function createWindow(session, label, url, width = 872, height = 800, minHeight = 600) {
  return hostCall(
    session,
    `window.__host.window.create(${JSON.stringify({ label, url, title: label, width, height, minWidth: width, minHeight })})`,
  );
}

/**
 * Opens a Train window and waits for its GPU picker to list the server's GPUs (gpustat run in a
 * server terminal, so the window's own REST calls and socket reached the server); closes it again.
 */
export async function listGpusInTrainWindow(session) {
  const main = (await session.handles())[0];
  const opened = await createWindow(session, 'Train', '/main/examplecode/train');
  if (!opened.ok) throw new Error(`the Train window was refused: ${JSON.stringify(opened)}`);
  await session.waitFor('the Train window', async () => (await session.handles()).length === 2);
  await session.switchTo((await session.handles()).find((handle) => handle !== main));
  await session.waitForElement('[data-testid="task-page"][data-task="train"]', 30000);
  await session.clickWhenFree('//*[p[normalize-space()="GPUs"]]/following-sibling::*[1]//*[@aria-haspopup="menu"]');
  await session.waitFor('the GPUs listed through the terminal', async () =>
    (await session.findAll('//*[@role="menuitem"][.//p[contains(., "A100")]]')).length === 2, 30000);
  // A page's own window.close() does not close an app window; the host does, as the window's
  // close button would. Gone, it hands the focus back to the main window, which polls again.
  await session.switchTo(main);
  const closed = await hostCall(session, `window.__host.window.close('Train')`);
  if (!closed.ok) throw new Error(`the Train window did not close: ${JSON.stringify(closed)}`);
  await session.waitFor('the Train window closed', async () => (await session.handles()).length === 1);
}

export async function pathname(session) {
  return new URL(await session.url()).pathname;
}

/** Waits until the window shows `path`. */
export function waitForPath(session, path, ms = 15000) {
  return session.waitFor(`the page ${path}`, async () => (await pathname(session)) === path, ms);
}

/** Fills the login form and sends it; with `remember`, ticks "Remember me" first. */
export async function signIn(session, { email, password, remember = false }) {
  await session.type(await session.waitForElement('input[name="username"]'), email);
  await session.type(await session.find('input[name="password"]'), password);
  if (remember) await session.clickWhenFree('input[name="remember"]');
  await session.clickWhenFree('button[type="submit"]');
}

/**
 * Closes the first-use guide, which the welcome page shows after the first sign-in of an
 * installation (and never again).
 */
export async function closeFirstUseGuide(session) {
  await session.clickWhenFree('//*[@data-testid="first-use-guide"]//button[normalize-space()="Close"]');
  await session.waitFor('the first-use guide to close', async () =>
    session.execute(`return !document.querySelector('[data-testid="first-use-guide"]')`));
}

/**
 * A first sign-in of an installation, on to a server: signs in, closes the first-use guide, opens
 * the model list and enters `{jupyterIp, jupyterPort}` in the Server Host dialog it asks with.
 */
export async function signInAndSetServer(session, account, { jupyterIp, jupyterPort }) {
  await signIn(session, account);
  await session.waitFor('the main frame', async () => (await pathname(session)).startsWith('/main'));
  await closeFirstUseGuide(session);
  await session.clickWhenFree('a[href="/main/list"]');
  await session.type(await session.waitForElement('input[name="ip"]'), jupyterIp);
  await session.type(await session.find('input[name="port"]'), jupyterPort);
  await session.clickWhenFree('[role="dialog"] button[type="submit"]');
}

/** The demo account of the simulator's account service. */
export const demoAccount = () => ({ email: process.env.DEMO_EMAIL, password: process.env.DEMO_PASSWORD });

/** Settings of a user who signed in with the demo account and ticked "Remember me". */
export const rememberedDemoAccount = () => ({
  username: process.env.DEMO_EMAIL,
  password: process.env.DEMO_PASSWORD,
  isRemember: true,
  isFirstLogin: false,
});
