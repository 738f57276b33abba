// Session buses of a test's own, for credential-store cases the desktop's unlocked keyring cannot
// show: a keyring service without a default collection, a locked keyring that prompts.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { promisify } from 'node:util';
import { waitFor } from './webdriver.mjs';
import { processTree } from './processes.mjs';

const run = promisify(execFile);

/**
 * A session bus in `home` that activates services as a desktop's bus does (the keyring daemon on
 * first use). Without `display` the services it starts cannot show a window, so a keyring prompt
 * fails at once instead of waiting for a user. Resolves {address, env, stop()}.
 */
export async function startPrivateBus(home, { display = false } = {}) {
  const env = { ...home.env };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  if (!display) delete env.DISPLAY;
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1', `--address=unix:path=${home.dir}/bus`], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const [line] = await once(daemon.stdout, 'data');
  const address = String(line).trim();
  return {
    address,
    env: { ...env, DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      // The bus and the services it started (the keyring daemon, a prompter).
      for (const pid of processTree(daemon.pid).reverse()) {
        try {
          process.kill(pid, 'SIGTERM');
        } catch {
          // already gone
        }
      }
      if (daemon.exitCode === null) await once(daemon, 'exit');
    },
  };
}

/**
 * Starts a keyring daemon on `bus` with a login keyring, then locks it, so a write must prompt.
 * Resolves a function that stops the daemon.
 */
export async function startLockedKeyring(bus) {
  const daemon = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env: bus.env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  daemon.stdin.end('keyring-password');
  const gdbus = (...args) => run('gdbus', ['call', '--session', ...args], { env: bus.env });
  await waitFor('the keyring service', async () =>
    (await gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.secrets')).stdout.includes('true'),
  );
  await gdbus('--dest', 'org.freedesktop.secrets', '--object-path', '/org/freedesktop/secrets', '--method',
    'org.freedesktop.Secret.Service.Lock', "['/org/freedesktop/secrets/collection/login']");
  return async () => {
    if (daemon.exitCode !== null) return;
    daemon.kill('SIGTERM');
    await once(daemon, 'exit');
  };
}
