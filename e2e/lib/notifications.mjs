// A stand-in desktop notification service on the session bus of the test run: records what the
// app posts and clicks a notification as the user would.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { waitFor } from './webdriver.mjs';

/**
 * Starts the service; resolves once it owns its bus name with `posted()` (the notifications so
 * far: {id, app, summary, body, actions}), `click(id)` and `stop()`.
 */
export async function startNotificationService(env = process.env) {
  const script = fileURLToPath(new URL('./notification_service.py', import.meta.url));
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
    await waitFor('the notification service', () => {
      if (child.exitCode !== null) throw new Error(`the notification service ended: ${output}`);
      return output.includes('ready');
    });
  } catch (e) {
    await stop();
    throw e;
  }
  const posted = () =>
    output
      .split('\n')
      .filter((line) => line.startsWith('notify '))
      .map((line) => JSON.parse(line.slice('notify '.length)));
  const click = async (id) => {
    child.stdin.write(`click ${id}\n`);
    await waitFor(`the click on notification ${id}`, () => output.includes(`clicked ${id}\n`));
  };
  return { posted, click, stop };
}
