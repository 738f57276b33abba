// Desktop notifications for finished tasks, on the real app against the simulator, with a stand-in
// notification service on the test session bus: a training that completes and one that fails give
// one notification each; a click on one shows that model; tasks that finish together share one
// notification; without a service the app carries on.
import { test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import assert from 'node:assert/strict';
import { hostCall, rememberedDemoAccount, withApp } from './lib/app.mjs';
import { startNotificationService } from './lib/notifications.mjs';
import { makeProject, removeTree, serverSettings, writeText } from './lib/server.mjs';
import { selectModel, selectedRow, waitForTree } from './lib/tree.mjs';
import { waitFor } from './lib/webdriver.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const running = { task_type: 'train', status: 'in_progress' };
// A name with what a markup-reading service would take for markup.
const FAILING = 'bad <i>run & co';

/** Rewrites a training's record as the toolkit does when the run ends. */
function finish(project, model, status) {
  const record = { ...running, status };
  if (status === 'error') record.error_detail = { error_message: 'CUDA out of memory' };
  return writeText(`${project}/Trained models/${model}/metadata.json`, JSON.stringify(record));
}

const settings = (project) => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: project });

test('a completed and a failed training give one notification each; a click shows the model', { skip }, async () => {
  const project = 'notify-project';
  await makeProject(project, {
    'yolo-run': running,
    [FAILING]: running,
    'old-run': { task_type: 'train', status: 'completed' },
  });
  const service = await startNotificationService();
  try {
    await withApp(settings(project), async (s) => {
      await waitForTree(s, project, 'yolo-run');

      // Seen by the poll of the focused main window.
      await finish(project, 'yolo-run', 'completed');
      await waitFor('the completion notice', () => service.posted().length === 1, 60000);

      // Seen by the refresh a task window asks for.
      await finish(project, FAILING, 'error');
      await hostCall(s, `window.__host.event.emit('refresh-contents')`);
      await waitFor('the failure notice', () => service.posted().length === 2, 30000);

      // Later fetches find nothing newly finished.
      await hostCall(s, `window.__host.event.emit('refresh-contents')`);
      await selectModel(s, 'old-run');
      const notices = service.posted();
      assert.deepEqual(
        notices.map(({ app, summary, body }) => ({ app, summary, body })),
        [
          { app: 'Halyard-beta', summary: 'Training completed', body: 'yolo-run' },
          // The service reads markup, so the name is escaped to show as typed.
          { app: 'Halyard-beta', summary: 'Training failed', body: 'bad &lt;i&gt;run &amp; co' },
        ],
      );
      assert.deepEqual(notices[0].actions, ['default', 'Show']);

      await service.click(notices[1].id);
      await s.waitFor('the failed model selected', async () => (await selectedRow(s)) === FAILING);
      assert.equal(service.posted().length, 2);
    });
  } finally {
    await service.stop();
    await removeTree(project);
  }
});

test('tasks that finish together give one notification counting them; one finishing later gets its own', { skip }, async () => {
  const project = 'notify-group-project';
  const together = ['run-a', 'run-b', 'run-c', 'run-d', 'run-e'];
  await makeProject(project, Object.fromEntries([...together, 'run-late'].map((name) => [name, running])));
  const service = await startNotificationService();
  try {
    await withApp(settings(project), async (s) => {
      await waitForTree(s, project, 'run-late');
      for (const name of together) await finish(project, name, name === 'run-c' ? 'error' : 'completed');
      await hostCall(s, `window.__host.event.emit('refresh-contents')`);
      await waitFor('the grouped notice', () => service.posted().length === 1, 30000);
      const [grouped] = service.posted();
      assert.equal(grouped.summary, '5 tasks finished: 4 completed, 1 failed');
      const listed = /^(run-[a-e]), (run-[a-e]), (run-[a-e]) and 2 more$/.exec(grouped.body);
      assert.ok(listed, grouped.body);
      assert.deepEqual(grouped.actions, ['default', 'Show']);
      // Nothing else of the five comes after the window that gathered them.
      await delay(4000);
      assert.equal(service.posted().length, 1);

      // Its click shows the model the first of them belongs to.
      await service.click(grouped.id);
      await s.waitFor('the first model selected', async () => (await selectedRow(s)) === listed[1]);

      await finish(project, 'run-late', 'completed');
      await hostCall(s, `window.__host.event.emit('refresh-contents')`);
      await waitFor('the late notice', () => service.posted().length === 2, 30000);
      assert.deepEqual(
        (({ summary, body }) => ({ summary, body }))(service.posted()[1]),
        { summary: 'Training completed', body: 'run-late' },
      );
    });
  } finally {
    await service.stop();
    await removeTree(project);
  }
});

test('without a notification service a finished training is only logged', { skip }, async () => {
  const project = 'quiet-project';
  await makeProject(project, { 'yolo-run': running });
  try {
    await withApp(settings(project), async (s) => {
      await waitForTree(s, project, 'yolo-run');
      await finish(project, 'yolo-run', 'completed');
      await hostCall(s, `window.__host.event.emit('refresh-contents')`);
      await s.waitFor('the tree to show the completion', async () =>
        s.execute(`return [...document.querySelectorAll('[data-testid="status-dot"]')]
          .some((dot) => dot.dataset.colour === '#7697F5')`),
      );
      // The page goes on: a model can still be selected, and no dialog came up.
      await selectModel(s, 'yolo-run');
      assert.equal(await s.execute(`return document.querySelectorAll('[role="dialog"]').length`), 0);
      const posted = await hostCall(s, `window.__host.notifications.post({ title: 'T', body: 'B', tag: '' })`);
      assert.equal(posted.ok, false);
      assert.match(posted.error, /org\.freedesktop\.Notifications|ServiceUnknown|not provided/);
    });
  } finally {
    await removeTree(project);
  }
});

test('the host refuses notification texts beyond its bounds', { skip }, async () => {
  await withApp(null, async (s) => {
    const cases = [
      [{ title: '', body: 'b', tag: '' }, /needs a title/],
      [{ title: 'x'.repeat(201), body: 'b', tag: '' }, /title is longer than 200/],
      [{ title: 't', body: 'x'.repeat(1001), tag: '' }, /body is longer than 1000/],
      [{ title: 't\u0007', body: 'b', tag: '' }, /title holds a control character/],
      [{ title: 't', body: 'b', tag: 'a\nb' }, /tag holds a control character/],
      [{ title: 't', body: 'b' }, /missing argument 'tag'/],
      [{ title: 1, body: 'b', tag: '' }, /invalid argument 'title'/],
    ];
    for (const [notification, expected] of cases) {
      const answer = await hostCall(s, `window.__host.notifications.post(${JSON.stringify(notification)})`);
      assert.equal(answer.ok, false, JSON.stringify(notification));
      assert.match(answer.error, expected);
    }
  });
});
