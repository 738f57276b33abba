// A stand-in desktop notification service on the session bus of the test run: records what the
// app posts and clicks a notification as the user would.
import { startBusService } from './busService.mjs';
import { waitFor } from './webdriver.mjs';

/**
 * Starts the service; resolves once it owns its bus name with `posted()` (the notifications so
 * far: {id, app, summary, body, actions}), `click(id)` and `stop()`.
 */
export async function startNotificationService(env = process.env) {
  const service = await startBusService('notification_service.py', 'the notification service', env);
  const posted = () =>
    service
      .output()
      .split('\n')
      .filter((line) => line.startsWith('notify '))
      .map((line) => JSON.parse(line.slice('notify '.length)));
  const click = async (id) => {
    service.child.stdin.write(`click ${id}\n`);
    await waitFor(`the click on notification ${id}`, () => service.output().includes(`clicked ${id}\n`));
  };
  return { posted, click, stop: service.stop };
}
