// The compression, conversion and benchmarking windows on the real app against the simulator,
// started from the demo project's models: the main window has the model selected and answers the
// window's preset request through its event hub; the windows are opened through the host as the
// window openers open them. Each run goes through real server terminals to the toolkit stand-in,
// and the main window selects the result. What a test adds to the demo project it removes again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createWindow, rememberedDemoAccount, withApp } from './lib/app.mjs';
import { settledShot } from './lib/screenshot.mjs';
import { listing, readText, removeTree, serverSettings, terminalNamesButSnapshots, writeText } from './lib/server.mjs';
import { selectedRow, selectModel, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
const base = () => process.env.HALYARD_JUPYTER_URL.replace(/\/$/, '');
const PROJECT = 'demo-project';
const TRAINED = `${PROJECT}/Trained models`;
const COMPRESSED = `${PROJECT}/Compressed models`;
const PRUNED = 'yolox-s-coco_PR_GM_0.5';

// A folder to write screenshots of the windows' states into, for looking at them.
const shots = process.env.HALYARD_TASK_SHOTS;

const settings = () => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: PROJECT });

const terminalNames = terminalNamesButSnapshots;

/** Records the events the main window receives from the task windows. */
async function recordEvents(s) {
  await s.execute(`
    window.__events = [];
    for (const name of ['refresh-contents', 'change-selected-model'])
      window.__host.event.listen(name, (e) => window.__events.push({ name, payload: e.payload ?? null }));`);
}

const events = (s) => s.execute('return window.__events');

/**
 * Opens task window `label` from the main window (which must be the current one) and switches to
 * it once its page has its preset; returns the main window's handle.
 */
async function openTaskWindow(s, label, ready) {
  const [main] = await s.handles();
  assert.deepEqual(await createWindow(s, label, `/main/examplecode/${label.toLowerCase()}`), { ok: true, value: null });
  const handle = await s.waitFor(`the ${label} window`, async () => (await s.handles()).find((h) => h !== main));
  await s.switchTo(handle);
  await s.waitForElement(`[data-testid="task-page"][data-task="${label.toLowerCase()}"]`, 30000);
  await s.waitFor(`the ${label} preset`, ready, 30000);
  return main;
}

const fieldValue = (s, label) =>
  s.execute(`return document.querySelector('input[aria-label="${label}"]')?.value ?? null`);

async function typeInto(s, ariaLabel, text) {
  await s.type(await s.waitForElement(`input[aria-label="${ariaLabel}"]`), text);
}

const runEnabled = async (s) => (await s.findAll('//button[normalize-space()="Run"][not(@disabled)]')).length === 1;

async function chooseOption(s, comboboxXpath, option) {
  await s.clickWhenFree(comboboxXpath);
  await s.clickWhenFree(`//*[@role="option"][normalize-space()="${option}"]`);
}

/** Waits until the result record at `path` has `status` "completed". */
function completed(s, path) {
  return s.waitFor(`${path} completed`, async () => {
    const text = await readText(path);
    return text !== null && JSON.parse(text).status === 'completed';
  }, 60000);
}

test('three compression ratios run in three terminals into three folders; the main window selects the first to finish', { skip }, async () => {
  const folders = ['PR_GM_0.15', 'PR_GM_0.25', 'PR_L2_0.35'].map((suffix) => `yolox-s-coco_${suffix}`);
  try {
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, 'yolox-s-coco');
      await selectModel(s, 'yolox-s-coco');
      await recordEvents(s);
      const main = await openTaskWindow(s, 'Compress', async () =>
        (await fieldValue(s, 'Target model directory'))?.endsWith('/demo-project/Trained models/yolox-s-coco/best_fx.pt'));

      assert.equal(await runEnabled(s), false, 'Run waits for a ratio');
      await s.clickWhenFree('button[aria-label="Add a Geometric Median ratio"]');
      await s.clickWhenFree('button[aria-label="Add a Geometric Median ratio"]');
      await typeInto(s, 'Geometric Median ratio 1', '0.15');
      await typeInto(s, 'Geometric Median ratio 2', '0.25');
      // The same ratio twice would have two runs race for one folder: it runs once.
      await typeInto(s, 'Geometric Median ratio 3', '0.15');
      await typeInto(s, 'L2 Norm ratio 1', '0.35');
      await s.waitFor('Run enabled', () => runEnabled(s));

      const before = await terminalNames();
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      await s.waitFor('the Compress window to close', async () => (await s.handles()).length === 1, 30000);
      // Selected by the refresh the success starts, well before the next poll (30 s).
      await s.waitFor('a new compression selected', async () => folders.includes(await selectedRow(s)), 10000);
      const made = (await terminalNames()).filter((name) => !before.includes(name));
      assert.equal(made.length, 3, `three terminals, one per run: ${made}`);

      for (const folder of folders) await completed(s, `${COMPRESSED}/${folder}/metadata.json`);
      const selections = (await events(s)).filter((e) => e.name === 'change-selected-model');
      assert.equal(selections.length, 1, 'the first marker ends the window');
      const [{ payload }] = selections;
      assert.equal(payload.task, 'compress');
      assert.ok(folders.map((f) => `${COMPRESSED}/${f}`).includes(payload.path), payload.path);
      await s.waitFor('that run selected', async () => (await selectedRow(s)) === payload.path.split('/')[2], 30000);
    });
  } finally {
    for (const folder of folders) await removeTree(`${COMPRESSED}/${folder}`);
  }
});

test('a conversion of a compressed model lands under that model\'s "Converted" folder', { skip }, async () => {
  const converted = `${COMPRESSED}/${PRUNED}/Converted`;
  const folders = ['FP16', 'INT8'].map((type) => `${PRUNED}_jetson-agx-orin_5.1.1_${type}`);
  try {
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, PRUNED);
      await selectModel(s, PRUNED);
      await recordEvents(s);
      const main = await openTaskWindow(s, 'Convert', async () =>
        (await fieldValue(s, 'Path'))?.endsWith(`/demo-project/Compressed models/${PRUNED}/compressed_model.onnx`));

      // At 872 by 800 the example code lies below the fold: a hint says so and takes the user there.
      const hint = '//button[normalize-space()="Example code below"]';
      await s.waitForElement(hint);
      if (shots) await settledShot(shots, 'convert-example-code-hint');
      await s.clickWhenFree(hint);
      await s.waitFor('the hint gone with the code in view', async () =>
        (await s.findAll(hint)).length === 0 &&
        s.execute(`const code = document.querySelector('[data-testid="example-code"]').getBoundingClientRect();
          return code.top >= 0 && code.bottom <= window.innerHeight`));

      // The first framework, its first device and all its data types; the seed converted that
      // device already, so the user takes the other JetPack.
      await s.waitForElement('//*[@role="combobox"][normalize-space()="Jetson AGX Orin JetPack 6.0"]');
      await chooseOption(s, '//*[@role="combobox"][normalize-space()="Jetson AGX Orin JetPack 6.0"]', 'Jetson AGX Orin JetPack 5.1.1');
      await s.waitFor('both data types checked', async () =>
        (await s.findAll('//*[@aria-label="Data Type"]//button[@aria-pressed="true"]')).length === 2);
      await s.waitForElement('input[placeholder="/root/path/directory/*.npy"]');
      // The user selects another model meanwhile; the finished conversion brings the source back.
      await s.switchTo(main);
      await selectModel(s, 'resnet18-cifar10');
      await s.switchTo((await s.handles()).find((h) => h !== main));

      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      await s.waitFor('the Convert window to close', async () => (await s.handles()).length === 1, 30000);
      for (const folder of folders) await completed(s, `${converted}/${folder}/metadata.json`);
      const record = JSON.parse(await readText(`${converted}/${folders[1]}/metadata.json`));
      assert.equal(record.input_model_path.split('/').slice(2).join('/'), `${COMPRESSED}/${PRUNED}/compressed_model.onnx`);
      assert.deepEqual((await events(s)).filter((e) => e.name === 'change-selected-model'), [
        { name: 'change-selected-model', payload: { path: `${COMPRESSED}/${PRUNED}`, task: 'convert' } },
      ]);
      await s.waitFor('the compressed model selected again', async () => (await selectedRow(s)) === PRUNED, 30000);
    });
  } finally {
    for (const folder of folders) await removeTree(`${converted}/${folder}`);
  }
});

test('a conversion whose output folders exist is refused before anything runs, naming them', { skip }, async () => {
  const converted = `${COMPRESSED}/${PRUNED}/Converted`;
  const seeded = await listing(converted);
  // The seed converted the first device to FP16 only: a run of both data types would fail on FP16
  // and, in the one script, never reach INT8.
  const [taken, free] = ['FP16', 'INT8'].map((type) => `${PRUNED}_jetson-agx-orin_6.0_${type}`);
  assert.ok(seeded.includes(taken) && !seeded.includes(free), `the seed's conversions: ${seeded}`);
  await withApp(settings(), async (s) => {
    await waitForTree(s, PROJECT, PRUNED);
    await selectModel(s, PRUNED);
    await recordEvents(s);
    await openTaskWindow(s, 'Convert', async () =>
      (await fieldValue(s, 'Path'))?.endsWith(`/demo-project/Compressed models/${PRUNED}/compressed_model.onnx`));
    // The defaults: the first device with both data types.
    await s.waitForElement('//*[@role="combobox"][normalize-space()="Jetson AGX Orin JetPack 6.0"]');
    await s.waitFor('both data types checked', async () =>
      (await s.findAll('//*[@aria-label="Data Type"]//button[@aria-pressed="true"]')).length === 2);

    const before = await terminalNames();
    await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
    const refusal = await s.waitFor('the refusal', async () =>
      s.execute(`return document.querySelector('[data-testid="run-failure"]')?.textContent ?? null`), 30000);
    assert.match(refusal, new RegExp(`The output folder ${taken} exists already`));
    assert.ok(!refusal.includes(free), 'the free folder is not named');
    assert.match(refusal, /Nothing was run\. Existing conversions are kept/);
    if (shots) await settledShot(shots, 'convert-folders-exist');
    assert.equal((await s.handles()).length, 2, 'the window stays');
    assert.deepEqual((await terminalNames()).filter((name) => !before.includes(name)), [], 'no terminal was made');
    assert.equal(await runEnabled(s), true, 'Run can be pressed again once a data type is unchecked');
    assert.deepEqual((await listing(converted)).sort(), [...seeded].sort(), 'nothing of the seed was touched');
  });
});

test('a benchmark of a completed conversion writes its record and the main window selects the model', { skip }, async () => {
  let restore = null;
  try {
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, PRUNED);
      await selectModel(s, PRUNED);
      await recordEvents(s);
      const main = await openTaskWindow(s, 'Benchmark', async () =>
        (await fieldValue(s, 'Target model directory'))?.includes(`/Compressed models/${PRUNED}/Converted/`));
      const converted = (await fieldValue(s, 'Target model directory')).replace(/^GPU server:\//, '');
      const conversion = converted.split('/').slice(2, -1).join('/');
      const file = `${conversion}/benchmark.json`;
      const original = await readText(file);
      restore = () => (original === null ? removeTree(file) : writeText(file, original));
      const recordsBefore = original === null ? 0 : JSON.parse(original).length;
      assert.ok(await s.execute(`return document.body.innerText.includes('NVIDIA')`), 'the brand caption');

      await s.switchTo(main);
      await selectModel(s, 'resnet18-cifar10');
      await s.switchTo((await s.handles()).find((h) => h !== main));
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      await s.waitFor('the Benchmark window to close', async () => (await s.handles()).length === 1, 30000);
      await s.waitFor('the benchmark completed', async () => {
        const records = JSON.parse((await readText(file)) ?? '[]');
        return records.length === recordsBefore + 1 && records[0].status === 'completed';
      }, 60000);
      assert.deepEqual((await events(s)).filter((e) => e.name === 'change-selected-model'), [
        { name: 'change-selected-model', payload: { path: `${COMPRESSED}/${PRUNED}`, task: 'benchmark' } },
      ]);
      await s.waitFor('the converted model selected', async () => (await selectedRow(s)) === PRUNED, 30000);
    });
  } finally {
    await restore?.();
  }
});

test('a model without a completed conversion gets a Benchmark window that says so and cannot run', { skip }, async () => {
  const model = 'Re_yolox-s-coco_PR_L2_0.5';
  assert.ok(!(await listing(`${TRAINED}/${model}`)).includes('Converted'), 'the model has no conversion');
  await withApp(settings(), async (s) => {
    await waitForTree(s, PROJECT, model);
    await selectModel(s, model);
    await openTaskWindow(s, 'Benchmark', async () =>
      s.execute(`return document.querySelector('[data-testid="no-benchmark-option"]')?.textContent ?? null`));
    assert.match(await s.execute(`return document.body.innerText`), /There is no completed conversion of this model to benchmark\./);
    assert.equal(await runEnabled(s), false);
  });
});

test('a second Retrain of a model shows the next free name before Run and runs into it, the first one untouched', { skip }, async () => {
  const compressed = 'yolox-s-coco_PR_L2_0.5';
  const first = `Re_${compressed}`;
  const next = `${first}_2`;
  assert.ok((await listing(TRAINED)).includes(first), 'the seed retrained the model once');
  assert.ok(!(await listing(TRAINED)).includes(next));
  const firstRecord = await readText(`${TRAINED}/${first}/metadata.json`);
  try {
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, compressed);
      await selectModel(s, compressed);
      // Retrain is offered on its row of the Compress table, beside its source's other compressions.
      await s.clickWhenFree('//*[@data-testid="experiments"]//button[normalize-space()="Compress"]');
      // The section unfolds with a transition; a click aimed into it meanwhile may land beside.
      await s.waitFor('the section to finish unfolding', () =>
        s.execute(`return document.getAnimations()
          .filter((a) => a.effect && a.effect.getTiming().iterations !== Infinity).length === 0`));
      const [main] = await s.handles();
      await s.clickWhenFree(`//tr[@data-name="${compressed}"]//button[@aria-label="Retrain"]`);
      const handle = await s.waitFor('the Retrain window', async () => (await s.handles()).find((h) => h !== main), 30000);
      await s.switchTo(handle);
      await s.waitForElement('[data-testid="task-page"][data-task="retrain"]', 30000);
      const directory = await s.waitFor('the next free name', async () => {
        const value = await fieldValue(s, 'Model saved directory');
        return value?.endsWith(`/${next}`) && value;
      }, 30000);
      // The root folder's name, then the project's trained models and the new name.
      assert.match(directory, new RegExp(`^GPU server://[^/]+/${TRAINED}/${next}$`));
      assert.ok((await s.execute('return document.body.innerText')).includes(`PROJECT_NAME = "${next}"`), 'the code names it too');
      if (shots) await settledShot(shots, 'retrain-next-free-name');
      // The pointer went to the new window without leaving the button: none of the main window's
      // tooltips may stay behind there.
      await s.switchTo(main);
      await s.waitFor('no tooltip left in the main window', async () =>
        (await s.execute(`return document.querySelectorAll('[role="tooltip"]').length`)) === 0, 10000);
      await s.switchTo(handle);

      // Batch size and epochs are the user's to give.
      for (const [placeholder, text] of [['16', '8'], ['30', '2']]) {
        await s.type(await s.waitForElement(`input[placeholder="${placeholder}"]`), text);
      }
      await s.waitFor('Run enabled', () => runEnabled(s), 30000);
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      await s.waitFor('the Retrain window to close', async () => (await s.handles()).length === 1, 60000);
      await completed(s, `${TRAINED}/${next}/metadata.json`);
      assert.equal(await readText(`${TRAINED}/${first}/metadata.json`), firstRecord, 'the first retraining is untouched');
    });
  } finally {
    await removeTree(`${TRAINED}/${next}`);
  }
});

test('a compression ratio whose output folder exists is refused before anything runs, naming it', { skip }, async () => {
  const taken = 'yolox-s-coco_PR_GM_0.3';
  const free = 'yolox-s-coco_PR_L2_0.45';
  const seeded = await listing(COMPRESSED);
  assert.ok(seeded.includes(taken) && !seeded.includes(free), `the seed's compressions: ${seeded}`);
  const takenRecord = await readText(`${COMPRESSED}/${taken}/metadata.json`);
  const wayOut = 'yolox-s-coco_PR_GM_0.35';
  try {
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, 'yolox-s-coco');
      await selectModel(s, 'yolox-s-coco');
      const main = await openTaskWindow(s, 'Compress', async () =>
        (await fieldValue(s, 'Target model directory'))?.endsWith('/demo-project/Trained models/yolox-s-coco/best_fx.pt'));
      await typeInto(s, 'Geometric Median ratio 1', '0.3');
      await typeInto(s, 'L2 Norm ratio 1', '0.45');
      await s.waitFor('Run enabled', () => runEnabled(s));

      const before = await terminalNames();
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      const refusal = await s.waitFor('the refusal', async () =>
        s.execute(`return document.querySelector('[data-testid="run-failure"]')?.textContent ?? null`), 30000);
      assert.match(refusal, new RegExp(`The output folder ${taken} exists already`));
      assert.ok(!refusal.includes(free), 'the free folder is not named');
      assert.match(refusal, /Nothing was run\. Existing compressions are kept: change or remove their ratios/);
      if (shots) await settledShot(shots, 'compress-folder-exists');
      assert.equal((await s.handles()).length, 2, 'the window stays');
      assert.deepEqual((await terminalNames()).filter((name) => !before.includes(name)), [], 'no terminal was made');
      assert.deepEqual((await listing(COMPRESSED)).sort(), [...seeded].sort(), 'no compression was made');
      assert.equal(await readText(`${COMPRESSED}/${taken}/metadata.json`), takenRecord, 'the existing one is untouched');

      // The way out: with the ratio changed, both runs go ahead.
      await s.execute(`document.querySelector('input[aria-label="Geometric Median ratio 1"]').select()`);
      await typeInto(s, 'Geometric Median ratio 1', '0.35');
      await s.waitFor('Run enabled', () => runEnabled(s));
      await s.clickWhenFree('//button[normalize-space()="Run"][not(@disabled)]');
      await s.switchTo(main);
      await s.waitFor('the Compress window to close', async () => (await s.handles()).length === 1, 30000);
      for (const folder of [wayOut, free]) await completed(s, `${COMPRESSED}/${folder}/metadata.json`);
      assert.equal(await readText(`${COMPRESSED}/${taken}/metadata.json`), takenRecord, 'the existing one is still untouched');
    });
  } finally {
    for (const folder of [wayOut, free]) await removeTree(`${COMPRESSED}/${folder}`);
  }
});
