// Starts a stand-in desktop service (a python3 script of this folder) on the session bus of the
// test run and waits until it says "ready", which it does once it owns its bus name.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { waitFor } from './webdriver.mjs';

/** Resolves with `child`, `output()` (everything it printed so far) and `stop()`. */
export async function startBusService(scriptName, what, env = process.env) {
  const script = fileURLToPath(new URL(`./${scriptName}`, import.meta.url));
  const child = spawn('/usr/bin/python3', [script], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill('SIGTERM');
    await once(child, 'exit');
  };
  try {
    await waitFor(what, () => {
      if (child.exitCode !== null) throw new Error(`${what} ended: ${output}`);
      return output.includes('ready');
    });
  } catch (e) {
    await stop();
    throw e;
  }
  return { child, output: () => output, stop };
}
