// The whole app once through, using only what every desktop session offers (WebDriver, the session
// bus, the clipboard, the display server's own capture) and no window-manager tools: start, sign
// in, the model tree, a task window whose example code is copied to the clipboard, the
// visualization window, and Quit from the tray. The suite runs it under X11 (with-desktop.sh) and
// under Wayland (with-wayland.sh), where the app must also keep quiet: no GTK warnings about calls
// the session does not allow.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { demoAccount, launch, makeHome, pathname, shutdown, signIn } from './lib/app.mjs';
import { chartById, readCharts } from './lib/charts.mjs';
import { readClipboard } from './lib/clipboard.mjs';
import { captureScreen, onWayland, settledCapture } from './lib/screenshot.mjs';
import { serverSettings } from './lib/server.mjs';
import { appBusName, clickTrayItem, startTrayHost } from './lib/tray.mjs';
import { selectModel, waitForTree } from './lib/tree.mjs';
import { waitFor } from './lib/webdriver.mjs';
import { screenShows } from './lib/screenColours.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
// With a folder here, the capture of the screen is kept there for review.
const shots = process.env.HALYARD_SMOKE_SHOTS;
const session = onWayland() ? 'wayland' : 'x11';

const PROJECT = 'demo-project';
const TRAINED = 'yolox-s-coco';

/** The window other than `others` once it shows, switched to. */
async function switchToNewWindow(s, others, what) {
  const handle = await s.waitFor(what, async () => (await s.handles()).find((h) => !others.includes(h)), 30000);
  await s.switchTo(handle);
  return handle;
}

/** What GTK, GDK or GLib said on the app's error output: warnings and criticals. */
const toolkitComplaints = (log) =>
  log.split('\n').filter((line) => /(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO)-(WARNING|CRITICAL)/.test(line));

test(`the whole app once through under ${session}: sign in, tree, task window and its code copied, visualization, quit`, { skip }, async () => {
  const trayHost = await startTrayHost();
  const home = makeHome();
  home.writeSettings({ isFirstLogin: false });
  const app = await launch(home, { recordExit: true });
  const s = app.session;
  try {
    await signIn(s, demoAccount());
    await s.waitFor('the main window', async () => (await pathname(s)).startsWith('/main'));
    await s.clickWhenFree('a[href="/main/list"]');
    // A signed-out start keeps no server: set it; its only project becomes the current one.
    const { jupyterIp, jupyterPort } = serverSettings();
    await s.type(await s.waitForElement('input[name="ip"]', 30000), jupyterIp);
    await s.type(await s.find('input[name="port"]'), jupyterPort);
    await s.clickWhenFree('[role="dialog"] button[type="submit"]');
    await waitForTree(s, PROJECT, TRAINED);
    await selectModel(s, TRAINED);
    await s.waitForElement('[data-testid="model-detail"]');
    const [main] = await s.handles();

    await s.clickWhenFree('//button[@aria-label="New task"]');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Compress"]');
    await switchToNewWindow(s, [main], 'the Compress window');
    await s.waitForElement('[data-testid="task-page"][data-task="compress"]', 30000);
    // The code is final once the page has the model from the main window.
    const code = await s.waitFor('the example code of the selected model', () =>
      s.execute(`const code = document.querySelector('[data-testid="example-code"]')?.textContent ?? '';
        return code.includes('/Trained models/${TRAINED}/best_fx.pt') ? code : null;`), 30000);
    await s.clickWhenFree('button[aria-label="Copy"]');
    await s.waitForElement('//*[normalize-space()="Copied!"]');
    assert.equal(await readClipboard(), code, 'another program pastes the code shown');
    // Cancel closes the window under the click, which WebDriver may report as a lost window.
    await s.click(await s.find('//button[normalize-space()="Cancel"]')).catch(() => undefined);
    await s.switchTo(main);
    await s.waitFor('the Compress window to close', async () => (await s.handles()).length === 1, 30000);

    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Visualize"]');
    await switchToNewWindow(s, [main], 'the Visualization window');
    await s.waitFor('the loss chart', async () => chartById(await readCharts(s), 'chart-loss')?.drawn, 30000);

    const screen = await settledCapture();
    if (shots) writeFileSync(path.join(shots, `smoke-${session}.png`), screen);
    assert.ok(await screenShows(screen), 'the display server shows the app\'s windows');

    await clickTrayItem(await appBusName(), 'Quit');
    await waitFor('the app to end', () => existsSync(home.exitStatusFile), 30000);
    assert.equal(readFileSync(home.exitStatusFile, 'utf8').trim(), '0');
    assert.deepEqual(toolkitComplaints(app.driver.log.join('')), []);
  } catch (e) {
    if (shots) writeFileSync(path.join(shots, `smoke-${session}-failed.png`), captureScreen());
    throw e;
  } finally {
    await shutdown(app);
    await trayHost.stop();
    home.remove();
  }
});
