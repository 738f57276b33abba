// Captures what a user sees of the rules, charts and notices of the real app against the simulator,
// for looking at before and after a change: repeated compression ratios and a full ratio list, an
// input shape without its batch, a loss too large to draw, FLOPs under a few million, long names
// in the tree, the benchmark window and a latency chart, the retraining window's task, the
// warning toast, the floating "+", and the connection notice. Run inside the test desktop with the
// simulator's environment:
//   scripts/with-desktop.sh scripts/with-sim.sh node e2e/tools/userViewScreenshots.mjs OUT_DIR
// (HALYARD_BINARY names another build to capture; a third argument, a regular expression, takes
// only the pictures whose names match.)
import { mkdirSync } from "node:fs";
import { setTimeout as delay } from "node:timers/promises";
import {
  createWindow,
  hostCall,
  rememberedDemoAccount,
  withApp,
} from "../lib/app.mjs";
import { startRecordingProxy } from "../lib/proxy.mjs";
import { settledShot } from "../lib/screenshot.mjs";
import { makeProject, removeTree, serverSettings } from "../lib/server.mjs";
import { selectModel, waitForTree } from "../lib/tree.mjs";

const out = process.argv[2];
if (!out || !process.env.HALYARD_JUPYTER_URL || !process.env.DEMO_EMAIL) {
  console.error(
    "usage: node e2e/tools/userViewScreenshots.mjs OUT_DIR (with the simulator environment)",
  );
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const only = process.argv[3] ? new RegExp(process.argv[3]) : null;
const wants = (...names) =>
  only === null || names.some((name) => only.test(name));
const shot = async (name) => {
  await settledShot(out, name);
  console.log(`${name}.png`);
};

const demo = {
  ...rememberedDemoAccount(),
  ...serverSettings(),
  projectPath: "demo-project",
};

/** Opens window `label` at `route` from the main window and switches to it. */
async function openWindow(s, label, route, ready) {
  const [main] = await s.handles();
  await createWindow(
    s,
    label,
    route,
    872,
    800,
    label === "Visualization" ? 800 : 600,
  );
  await s.waitFor(
    `the ${label} window`,
    async () => (await s.handles()).length === 2,
  );
  await s.switchTo((await s.handles()).find((handle) => handle !== main));
  await s.waitForElement(ready, 30000);
  return async () => {
    await s.switchTo(main);
    await hostCall(s, `window.__host.window.close(${JSON.stringify(label)})`);
    await s.waitFor(
      `the ${label} window to close`,
      async () => (await s.handles()).length === 1,
    );
  };
}

const taskWindow = (s, label) =>
  openWindow(
    s,
    label,
    `/main/examplecode/${label.toLowerCase()}`,
    `[data-testid="task-page"][data-task="${label.toLowerCase()}"]`,
  );

const type = async (s, label, text) =>
  s.type(await s.waitForElement(`input[aria-label="${label}"]`), text);

// A project of odd records: a model whose input shape has no batch and whose loss diverged.
const project = `user-view-${process.pid}`;
const epochs = (values) =>
  Object.fromEntries(values.map((value, index) => [String(index + 1), value]));
await makeProject(project, {
  "resnet18-no-batch-diverged": {
    task_type: "train",
    status: "completed",
    best_fx_model_path: `/workspace/${project}/Trained models/resnet18-no-batch-diverged/best_fx.pt`,
    best_onnx_model_path: `/workspace/${project}/Trained models/resnet18-no-batch-diverged/best.onnx`,
    model_info: {
      task: "classification",
      model: "ResNet18",
      dataset: "cifar10-mini",
      input_shapes: [{ channel: 3, dimension: [224, 224] }],
    },
    training_info: {
      batch_size: 16,
      epochs: 4,
      learning_rate: 0.001,
      optimizer: "AdamW",
    },
    training_result: {
      train_losses: epochs([2.4, 1.6, 1.1, 0.9]),
      valid_losses: epochs([2.6, 1.8, 1e308, 1.0]),
      train_metrics: {},
      valid_metrics: {},
      metrics_list: [],
      best_epoch: "4",
      primary_metric: "accuracy",
    },
  },
});

try {
  if (wants("1-compress-no-batch", "2-loss-too-large"))
    await withApp({ ...demo, projectPath: project }, async (s) => {
      await waitForTree(s, project, "resnet18-no-batch-diverged");
      await selectModel(s, "resnet18-no-batch-diverged");
      let close = await taskWindow(s, "Compress");
      await s.waitFor(
        "the preset",
        async () =>
          (
            await s.execute(
              `return document.querySelector('input[aria-label="Target model directory"]')?.value ?? ''`,
            )
          ).includes("best_fx.pt"),
        30000,
      );
      await type(s, "Geometric Median ratio 1", "0.3");
      await s.clickWhenFree("//h1");
      await shot("1-compress-no-batch");
      await close();
      close = await openWindow(
        s,
        "Visualization",
        "/main/visualization",
        '[data-testid="chart-loss"] svg',
      );
      await shot("2-loss-too-large");
      await close();
    });
} finally {
  await removeTree(project);
}

await withApp(demo, async (s) => {
  await waitForTree(s, "demo-project", "yolox-s-coco");
  if (wants("3-tree-long-names")) await shot("3-tree-long-names");
  await selectModel(s, "yolox-s-coco");
  if (wants("5-floating-plus")) await shot("5-floating-plus");
  let close;

  if (wants("1-4-compress-repeated-ratios-full-list")) {
    close = await taskWindow(s, "Compress");
    for (let i = 0; i < 5; i += 1)
      await s.clickWhenFree(
        'button[aria-label="Add a Geometric Median ratio"]',
      );
    for (const [index, ratio] of [
      "0.3",
      "0.5",
      "0.3",
      "0.7",
      "0.5",
      "0.3",
    ].entries())
      await type(s, `Geometric Median ratio ${index + 1}`, ratio);
    await s.clickWhenFree("//h1");
    await shot("1-4-compress-repeated-ratios-full-list");
    await close();
  }

  if (wants("3-4-benchmark-path-and-brands")) {
    close = await taskWindow(s, "Benchmark");
    await s.waitForElement('//*[@role="combobox"]', 30000);
    await s.clickWhenFree("//h1");
    await shot("3-4-benchmark-path-and-brands");
    await close();
  }

  if (wants("4-retrain-task")) {
    close = await taskWindow(s, "Retrain");
    await s.clickWhenFree("//h1");
    await shot("4-retrain-task");
    await close();
  }

  if (wants("2-flops-small-and-title")) {
    await selectModel(s, "mobilenetv3-l-cifar10_PR_GM_0.6");
    close = await openWindow(
      s,
      "Visualization",
      "/main/visualization",
      '[data-testid="chart-flops"] svg',
    );
    await s.execute(
      `document.querySelector('[data-testid="chart-flops"]').scrollIntoView({ block: 'center' })`,
    );
    await delay(1000);
    await shot("2-flops-small-and-title");
    await close();
  }

  if (wants("3-latency-labels")) {
    await selectModel(s, "yolox-s-coco_PR_GM_0.5");
    close = await openWindow(
      s,
      "Visualization",
      "/main/visualization",
      '[data-testid="visualization-page"] svg',
    );
    await s.execute(
      `document.querySelector('[data-testid^="chart-latency"]')?.scrollIntoView({ block: 'center' })`,
    );
    await delay(1000);
    await shot("3-latency-labels");
    await close();
  }

  if (wants("5-warning-toast")) {
    await selectModel(s, "mobilenetv3-flowers");
    await s.clickWhenFree(
      '//*[@data-testid="model-detail"]//button[normalize-space()="Download"]',
    );
    await s.waitForElement(".Toastify__toast");
    await shot("5-warning-toast");
  }
});

// The tree shown, then the server gone: the connection notice over the tree.
const proxy = await startRecordingProxy(process.env.HALYARD_JUPYTER_URL);
if (wants("7-connection-notice"))
  await withApp(
    { ...demo, jupyterIp: "http://127.0.0.1", jupyterPort: String(proxy.port) },
    async (s) => {
      await waitForTree(s, "demo-project", "yolox-s-coco");
      await proxy.close();
      await s.waitForElement('[data-testid="connection-notice"]', 60000);
      await shot("7-connection-notice");
    },
  );
