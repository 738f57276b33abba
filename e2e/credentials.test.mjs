// The host's credential facility on the real app: the desktop's keyring keeps a secret across
// restarts; where no keyring can be used the host keeps it in memory for the session, says so
// before and after, and writes it nowhere.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { hostCall, launch, makeHome, shutdown, waitForPath } from './lib/app.mjs';
import { startLockedKeyring, startPrivateBus } from './lib/keyring.mjs';
import { visibleWindows } from './lib/x11.mjs';

const run = promisify(execFile);
const entry = { service: 'com.halyard.onprem', account: 'e2e-credentials' };
const call = (op, ...args) => `window.__host.credentials.${op}(${args.map((a) => JSON.stringify(a)).join(', ')})`;

/** Files below `dir` whose bytes hold `text`. */
function filesHolding(dir, text) {
  const found = [];
  for (const name of readdirSync(dir, { recursive: true })) {
    const file = path.join(dir, String(name));
    try {
      if (readFileSync(file).includes(text)) found.push(file);
    } catch {
      // a folder, a socket, or a file that went away
    }
  }
  return found;
}

/** The keyring's item for `entry` as secret-tool shows it ({schema, secret, ...}), or null. */
async function storedItem(env) {
  try {
    const { stdout } = await run('secret-tool', ['search', '--all', 'service', entry.service, 'account', entry.account], { env });
    const fields = Object.fromEntries([...stdout.matchAll(/^(\S+) = (.*)$/gm)].map((m) => [m[1], m[2]]));
    return Object.keys(fields).length ? fields : null;
  } catch {
    return null;
  }
}

/** Closes the keyring's unlock prompt whenever one shows, as a user who cancels it; counts them. */
function cancelPrompts() {
  let running = true;
  let closed = 0;
  const loop = (async () => {
    while (running) {
      for (const id of await visibleWindows('^Unlock Login Keyring$')) {
        await run('xdotool', ['windowclose', id]).catch(() => {});
        closed += 1;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  })();
  return async () => {
    running = false;
    await loop;
    return closed;
  };
}

const NO_STORE = { persistent: false, persisted: false };
const cases = [
  { name: "the desktop's unlocked keyring", persistent: true, persisted: true },
  {
    name: 'no session bus',
    ...NO_STORE,
    arrange: async (home) => {
      home.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${home.dir}/no-bus`;
    },
  },
  {
    // The keyring daemon is started on first use but has no login keyring, and cannot prompt for one.
    name: 'a keyring service without a default collection',
    ...NO_STORE,
    arrange: async (home) => {
      const bus = await startPrivateBus(home);
      home.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
      return bus.stop;
    },
  },
  {
    // Nothing tells beforehand that the user will refuse to unlock.
    name: 'a locked keyring whose unlock prompt the user cancels',
    persistent: true,
    persisted: false,
    prompts: true,
    arrange: async (home) => {
      const bus = await startPrivateBus(home, { display: true });
      home.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
      const stopKeyring = await startLockedKeyring(bus);
      return async () => {
        await stopKeyring();
        await bus.stop();
      };
    },
  },
];

for (const c of cases) {
  test(`credentials with ${c.name}`, async () => {
    const home = makeHome();
    const secret = `e2e-secret-${process.pid}-${Date.now()}`;
    const cleanUp = await c.arrange?.(home);
    const stopCancelling = c.prompts ? cancelPrompts() : null;
    const app = await launch(home);
    try {
      const s = app.session;
      await waitForPath(s, '/login');

      const probe = await hostCall(s, call('probe'));
      assert.equal(probe.ok, true, probe.error);
      assert.equal(probe.value.persistent, c.persistent);
      if (c.persistent) assert.equal(probe.value.reason, '');
      else assert.match(probe.value.reason, /\w+ \w+/, 'the reason in words');

      assert.deepEqual(await hostCall(s, call('set', entry.service, entry.account, secret)), { ok: true, value: { persisted: c.persisted } });
      assert.deepEqual(await hostCall(s, call('get', entry.service, entry.account)), { ok: true, value: secret });
      if (c.persisted) {
        // Filed under the name earlier releases used, so their entries stay readable.
        const item = await storedItem(home.env);
        assert.deepEqual([item?.schema, item?.secret], ['org.halyard.shell.Credential', secret]);
      } else {
        assert.deepEqual(filesHolding(home.dir, secret), [], 'the secret is on no disk file');
        assert.ok(!app.driver.log.join('').includes(secret), 'the secret is in no log');
      }

      assert.deepEqual(await hostCall(s, call('delete', entry.service, entry.account)), { ok: true, value: null });
      const afterDelete = await hostCall(s, call('get', entry.service, entry.account));
      assert.notDeepEqual(afterDelete, { ok: true, value: secret });
      if (!c.prompts) assert.deepEqual(afterDelete, { ok: true, value: null });
      assert.equal(await storedItem(home.env), null);
      if (c.prompts) assert.ok((await stopCancelling()) > 0, 'the keyring asked to be unlocked');
    } finally {
      await stopCancelling?.();
      await shutdown(app);
      await cleanUp?.();
      home.remove();
    }
  });
}
