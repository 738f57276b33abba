// The real app's host transport against the real Jupyter server of the simulator: contents and
// terminal REST calls through `window.__host.net`, and a training script typed into a terminal
// over the host's WebSocket until the toolkit reports its output folder.
// Needs HALYARD_JUPYTER_URL and the demo account (scripts/test-desktop.sh starts the simulator).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostCall, waitForPath, withApp } from './lib/app.mjs';

const server = process.env.HALYARD_JUPYTER_URL;
const email = process.env.DEMO_EMAIL;
const password = process.env.DEMO_PASSWORD;

function request(session, method, path, body) {
  const spec = { method, url: `${server}${path}` };
  if (body !== undefined) {
    spec.body = JSON.stringify(body);
    spec.headers = { 'Content-Type': 'application/json' };
  }
  return hostCall(session, `window.__host.net.request(${JSON.stringify(spec)})`).then((r) => {
    assert.ok(r.ok, r.error);
    return { status: r.value.status, body: r.value.body ? JSON.parse(r.value.body) : null };
  });
}

const TRAIN = (name) => `from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp
from halyard.trainer.augmentations import Normalize, Resize, ToTensor

halyard = Halyard(email=${JSON.stringify(email)}, password=${JSON.stringify(password)})
trainer = halyard.trainer(task="detection")
trainer.set_dataset(dataset_root_path="datasets/Object Detection/coco-mini")
trainer.set_model_config(model_name="YOLOX-S", img_size=320)
trainer.set_augmentation_config(
  train_transforms=[Resize(), ToTensor(), Normalize()],
  inference_transforms=[Resize(), ToTensor(), Normalize()],
)
trainer.set_training_config(epochs=2, batch_size=16, optimizer=AdamW(lr=0.001),
  scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=1))
trainer.train(gpus="0", project_name="${name}", output_dir="e2e-project/Trained models")
`;

test('contents and terminals through the host transport', { skip: !server && 'no simulator' }, async () => {
  await withApp(null, async (s) => {
    await waitForPath(s, '/login');

    const root = await request(s, 'GET', `/api/contents?${Math.floor(Date.now() / 1000)}`);
    assert.equal(root.status, 200);
    assert.ok(root.body.content.some((e) => e.name === 'demo-project' && e.type === 'directory'));

    assert.equal((await request(s, 'PUT', '/api/contents/e2e-project', { type: 'directory' })).status, 201);
    assert.equal((await request(s, 'PUT', '/api/contents/e2e-project/Trained models', { type: 'directory' })).status, 201);
    const missing = await request(s, 'GET', '/api/contents/e2e-project/nothing-here');
    assert.equal(missing.status, 404);
    assert.match(missing.body.message, /nothing-here/);

    const terminal = await request(s, 'POST', '/api/terminals');
    assert.equal(terminal.status, 200);
    const ws = `${server.replace(/^http/, 'ws')}/terminals/websocket/${terminal.body.name}`;
    const script = TRAIN('e2e-run');
    const marker = await s.executeAsync(
      `const [url, script, done] = arguments;
       const frames = [];
       // The marker may come cut across frames: it is looked for in the newest printed text.
       let printed = '';
       const timer = setTimeout(() => done({ ok: false, frames }), 60000);
       const socket = window.__host.net.wsOpen(url, (notice) => {
         if (notice.type === 'open') {
           socket.then((id) => window.__host.net.wsSend(id,
             JSON.stringify(['stdin', "python - <<'HALYARD_EOF'\\n" + script + "HALYARD_EOF\\n"])));
         }
         if (notice.type === 'message') {
           frames.push(notice.data);
           const [kind, text] = JSON.parse(notice.data);
           if (kind === 'stdout') printed = (printed + text).slice(-200);
           if (printed.includes('The folder has been created.')) { clearTimeout(timer); done({ ok: true }); }
         }
       });`,
      [ws, script],
    );
    assert.ok(marker.ok, `no success marker; frames: ${JSON.stringify(marker.frames)}`);

    const run = await request(s, 'GET', '/api/contents/e2e-project/Trained models/e2e-run');
    assert.equal(run.status, 200);
    assert.ok(run.body.content.some((e) => e.name === 'metadata.json'));

    const listed = await request(s, 'GET', '/api/terminals');
    assert.ok(listed.body.some((t) => t.name === terminal.body.name));
    assert.equal((await request(s, 'DELETE', `/api/terminals/${terminal.body.name}`)).status, 204);
    assert.equal((await request(s, 'DELETE', '/api/contents/e2e-project')).status, 204);
    assert.equal((await request(s, 'GET', '/api/contents/e2e-project')).status, 404);
  });
});

test('an unreachable server fails the request with the client error', async () => {
  await withApp(null, async (s) => {
    const r = await hostCall(s, "window.__host.net.request({method: 'GET', url: 'http://127.0.0.1:9/api/status'})");
    assert.equal(r.ok, false);
    assert.ok(r.error.length > 0);
  });
});
