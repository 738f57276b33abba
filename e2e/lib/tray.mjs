// Reads and clicks the app's tray menu over the session bus (dbusmenu), as a tray host would.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { promisify } from 'node:util';
import { startBusService } from './busService.mjs';
import { waitFor } from './webdriver.mjs';

const run = promisify(execFile);
const MENU_PATH = '/org/ayatana/NotificationItem/com_halyard_onprem/Menu';

async function gdbus(...args) {
  const { stdout } = await run('gdbus', ['call', '--session', ...args]);
  return stdout;
}

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch {
    return '';
  }
}

/** The unique bus name of the running app (the connection that exports the tray menu). */
export async function appBusName() {
  const names = (await gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/', '--method', 'org.freedesktop.DBus.ListNames'))
    .match(/':[0-9.]+'/g)
    .map((n) => n.slice(1, -1));
  for (const name of names) {
    let pid;
    try {
      pid = (await gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/', '--method',
        'org.freedesktop.DBus.GetConnectionUnixProcessID', name)).match(/uint32 (\d+)/)[1];
    } catch {
      continue;
    }
    if (!commandLine(pid).includes('halyard')) continue;
    try {
      await gdbus('--dest', name, '--object-path', MENU_PATH, '--method', 'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]');
      return name;
    } catch {
      // another connection of the process
    }
  }
  throw new Error('no tray menu on the session bus');
}

/** The menu's entries in order: {id, label, enabled, separator}. */
export async function trayMenu(busName) {
  const text = await gdbus('--dest', busName, '--object-path', MENU_PATH, '--method', 'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]');
  const items = [];
  const pattern = /\((\d+), \{([^{}]*)\}, @av \[\]\)/g;
  for (const [, id, props] of text.matchAll(pattern)) {
    const label = props.match(/'label': <'([^']*)'>/)?.[1] ?? '';
    const separator = /'type': <'separator'>/.test(props);
    const enabled = !/'enabled': <false>/.test(props);
    items.push({ id: Number(id), label, enabled, separator });
  }
  return items;
}

/** Clicks the entry titled `label`, as a tray host does when the user chooses it. */
export async function clickTrayItem(busName, label) {
  const item = (await trayMenu(busName)).find((i) => i.label === label);
  if (!item) throw new Error(`no tray entry ${label}`);
  try {
    await gdbus('--dest', busName, '--object-path', MENU_PATH, '--method', 'com.canonical.dbusmenu.Event',
      String(item.id), 'clicked', '<0>', '0');
  } catch (e) {
    // Quit ends the app before the menu can answer the click.
    if (!String(e.message).includes('NoReply')) throw e;
  }
}

/** Labels and enabled flags, separators as "-": e.g. ["Open", "-", "Logout (disabled)", "-", "Quit"]. */
export async function trayShape(busName) {
  return (await trayMenu(busName)).map((i) => (i.separator ? '-' : i.enabled ? i.label : `${i.label} (disabled)`));
}

/**
 * Starts a stand-in tray host (a StatusNotifierWatcher) on the session bus of `env`, as a desktop
 * panel provides one. Resolves once it owns its name, with `waitForItem()` (until an app's icon
 * has registered with it) and `stop()`.
 */
export async function startTrayHost(env = process.env) {
  const { output, stop } = await startBusService('status_notifier_watcher.py', 'the tray host', env);
  return {
    waitForItem: () => waitFor('an icon registered with the tray host', () => output().includes('registered ')),
    stop,
  };
}
