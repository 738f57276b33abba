// A simulator instance of a test's own, for tests that stop, kill and start the server again: the
// instance of the whole run is shared by every test and must stay up. The workspace is kept
// between starts, and a start after the first takes the same ports, so that an app that knew the
// server finds it again where it was.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { isRunning } from './processes.mjs';
import { waitFor } from './webdriver.mjs';

const simDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../sim');
const run = promisify(execFile);

const valueIn = (output, key) => new RegExp(`^${key}=(.*)$`, 'm').exec(output)?.[1];

/**
 * Starts the instance with the simulator settings `env` (SIM_TERMINALS, SIM_SETTLE_SEEDED_SECONDS,
 * …) on a freshly seeded workspace. Resolves with {url, workspace, settings, stop(), start(),
 * kill(), remove()}: `workspace` is its root folder on this machine, `settings` the app's server
 * settings for it ({jupyterIp, jupyterPort}); `stop()` ends it as an administrator would, `kill()`
 * ends its Jupyter server at once with SIGKILL (its terminals' shells lose their server with it),
 * `start()` starts it again on the same ports and workspace (ending first whatever a kill left),
 * and `remove()` stops it for good and throws its files away.
 */
export async function startOwnServer(env = {}) {
  const state = mkdtempSync(path.join(tmpdir(), 'halyard-own-sim-'));
  const workspace = path.join(state, 'kept-workspace');
  let serverEnv = { ...process.env, ...env, SIM_STATE_DIR: state };
  let jupyterPid = null;
  const start = async () => {
    const { stdout } = await run(path.join(simDir, 'start.sh'), ['--workspace', workspace], { env: serverEnv, timeout: 120_000 });
    jupyterPid = Number(valueIn(stdout, 'JUPYTER_PID'));
    return stdout;
  };
  const stop = () => run(path.join(simDir, 'stop.sh'), [], { env: serverEnv, timeout: 60_000 });
  const remove = async () => {
    await stop().catch(() => undefined);
    rmSync(state, { recursive: true, force: true });
  };
  try {
    const stdout = await start();
    const url = valueIn(stdout, 'JUPYTER_URL');
    const jupyterPort = valueIn(stdout, 'JUPYTER_PORT');
    serverEnv = { ...serverEnv, SIM_JUPYTER_PORT: jupyterPort, SIM_ACCOUNT_PORT: new URL(valueIn(stdout, 'ACCOUNT_URL')).port };
    const kill = async () => {
      const pid = jupyterPid;
      process.kill(pid, 'SIGKILL');
      await waitFor(`the Jupyter server (pid ${pid}) to end`, () => !isRunning(pid), 10_000);
    };
    return {
      url,
      workspace,
      settings: { jupyterIp: valueIn(stdout, 'JUPYTER_IP'), jupyterPort },
      stop,
      kill,
      start: async () => {
        await start();
      },
      remove,
    };
  } catch (error) {
    await remove();
    throw error;
  }
}
