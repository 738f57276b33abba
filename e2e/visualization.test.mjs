// The visualization window on the real app against the simulator: the charts of a trained and of a
// compressed model, "Visualize" for another model while the window is open, and the live curves
// of a training that runs on the simulator.
// Everything goes through the detail view's "Visualize" button, as a user does it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { rememberedDemoAccount, withApp } from './lib/app.mjs';
import { chartById, readChoices, readCharts, readSections, readTabs } from './lib/charts.mjs';
import { makeProject, removeTree, serverSettings } from './lib/server.mjs';
import { treeTitle, waitForTree } from './lib/tree.mjs';

const run = promisify(execFile);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.DEMO_EMAIL && process.env.SIM_STATE_DIR) && 'no simulator';

const DEMO = 'demo-project';
const TRAINED = 'yolox-s-coco';
const COMPRESSED = 'yolox-s-coco_PR_GM_0.5';

const remembered = (projectPath) => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath });

const selectedRow = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-tree"] [aria-selected="true"] .MuiTreeItem-label')?.textContent ?? null`);

async function selectModel(s, name) {
  await s.clickWhenFree(`//*[@data-testid="model-tree"]//*[contains(@class, "MuiTreeItem-label")][normalize-space()="${name}"]`);
  await s.waitFor(`${name} selected`, async () => (await selectedRow(s)) === name);
}

const VISUALIZE = '//*[@data-testid="model-detail"]//button[normalize-space()="Visualize"]';

/** "Visualize" in the detail view of the selected model; returns both windows' handles. */
async function openVisualization(s) {
  const main = (await s.handles())[0];
  await s.clickWhenFree(VISUALIZE);
  const visualization = await s.waitFor('the Visualization window', async () => (await s.handles()).find((h) => h !== main));
  await s.switchTo(visualization);
  await s.waitForElement('[data-testid="visualization-page"]', 30000);
  return { main, visualization };
}

/** Opens a drop-down and picks an option; a click that did not open the list is given again. */
async function chooseOption(s, combobox, option) {
  await s.waitFor(`the option ${option}`, async () => {
    const [open] = await s.findAll(`//*[@role="option"][normalize-space()="${option}"]`);
    if (open) {
      await s.click(open);
      return true;
    }
    await s.click(await s.find(combobox));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return false;
  }, 30000);
}

const chartsDrawn = (ids) => async (s) => {
  const charts = await readCharts(s);
  return ids.every((id) => chartById(charts, id)?.drawn && chartById(charts, id).ticks.length > 0) && charts;
};

const epochs = (count) => Array.from({ length: count }, (_, index) => String(index + 1));

test('Visualize on a trained model shows its loss and metric curves in epoch order, and its latencies by device', { skip }, async () => {
  await withApp(remembered(DEMO), async (s) => {
    await waitForTree(s, DEMO, TRAINED);
    await selectModel(s, TRAINED);
    await openVisualization(s);

    const charts = await s.waitFor('the charts', () => chartsDrawn(['chart-loss', 'chart-metric', 'chart-latency-devices'])(s), 30000);
    const loss = chartById(charts, 'chart-loss');
    assert.equal(loss.title, 'Loss Function');
    // Epoch keys 1 to 30 in numeric order, not 1, 10, 11, … 2.
    assert.deepEqual(loss.ticks, epochs(30));
    assert.deepEqual(loss.legends, ['train_loss', 'valid_loss']);
    assert.deepEqual(loss.series, ['train_loss', 'valid_loss']);
    const metric = chartById(charts, 'chart-metric');
    assert.equal(metric.title, 'Train Metric');
    assert.deepEqual(metric.ticks, epochs(30));
    assert.ok(metric.series.length >= 1, 'one series per metric');

    const devices = chartById(charts, 'chart-latency-devices');
    assert.equal(devices.title, 'Latency by Devices');
    assert.equal(devices.bars, 2, 'one bar per completed benchmark');
    assert.deepEqual(
      (await readSections(s)).map(({ name, title, open }) => [name, title, open]),
      [['train', 'Train', true], ['benchmark', 'Benchmark', true]],
    );
    assert.deepEqual(await readTabs(s), []);
  });
});

test('a compressed model shows the method tabs and both latency views; Visualize for another model replaces every chart', { skip }, async () => {
  await withApp(remembered(DEMO), async (s) => {
    await waitForTree(s, DEMO, TRAINED);
    await selectModel(s, TRAINED);
    const { main, visualization } = await openVisualization(s);
    await s.waitFor('the trained model\'s charts', () => chartsDrawn(['chart-loss', 'chart-latency-devices'])(s), 30000);
    // The user folds the Train section; the next record opens it again.
    await s.clickWhenFree('[data-testid="section-train"] [aria-expanded]');
    await s.waitFor('Train folded', async () => !(await readSections(s))[0].open);

    await s.switchTo(main);
    await selectModel(s, COMPRESSED);
    // "Visualize" finds the window open: it sends the new record and brings the window to front.
    await s.clickWhenFree(VISUALIZE);
    assert.equal((await s.handles()).length, 2, 'still one visualization window');
    await s.switchTo(visualization);

    const charts = await s.waitFor('the compressed model\'s charts', () =>
      chartsDrawn(['chart-size', 'chart-flops', 'chart-parameters', 'chart-latency-by-device', 'chart-latency-by-ratio'])(s), 30000);
    assert.deepEqual(
      (await readSections(s)).map(({ name, open }) => [name, open]),
      [['train', true], ['compress', true], ['benchmark', true]],
    );
    assert.equal(chartById(charts, 'chart-latency-devices'), undefined, 'the trained model\'s latency chart is gone');
    assert.deepEqual(await readTabs(s), [
      { label: 'Geometric Median Pruning', selected: true },
      { label: 'L2 Norm Pruning', selected: false },
      { label: 'Singular Value Decomposition', selected: false },
    ]);
    // "Original", then the completed and running ratios of the method in numeric order.
    assert.deepEqual(chartById(charts, 'chart-size').ticks, ['Original', '0.3', '0.5']);
    assert.deepEqual(
      ['chart-size', 'chart-flops', 'chart-parameters'].map((id) => chartById(charts, id).title),
      ['Model Size', 'FLOPs', 'Number of Parameters'],
    );

    // The latency views: the first method and ratio, its devices highest latency first; the first
    // device (the newest benchmark's) with its line over the methods and ratios.
    assert.deepEqual(await readChoices(s), ['PR_GM_0.5', 'x86 CPU (FP32)']);
    const byDevice = chartById(charts, 'chart-latency-by-device');
    assert.equal(byDevice.title, 'Latency by Device');
    assert.equal(byDevice.bars, 2);
    assert.deepEqual(byDevice.ticks, ['x86 CPU (FP32)', 'Jetson A…Orin (FP16)'], 'highest latency first, labels cut in the middle');
    const byRatio = chartById(charts, 'chart-latency-by-ratio');
    assert.equal(byRatio.title, 'Latency by Compression Ratio');
    assert.deepEqual(byRatio.series, ['x86 CPU (FP32)']);
    assert.deepEqual(byRatio.legends, [], 'no series legend');
    assert.deepEqual(byRatio.ticks, ['PR_GM_0.5']);

    // Another device redraws the line with that device's points.
    await chooseOption(s, '(//*[@data-testid="section-benchmark"]//*[@role="combobox"])[2]', 'Jetson AGX Orin (FP16)');
    await s.waitFor('the Jetson line', async () =>
      JSON.stringify(chartById(await readCharts(s), 'chart-latency-by-ratio')?.series) === JSON.stringify(['Jetson AGX Orin (FP16)']));

    // Another tab shows that method's bars.
    await s.clickWhenFree('//*[@role="tab"][normalize-space()="L2 Norm Pruning"]');
    // The running 0.7 has no figures yet, so no bar.
    await s.waitFor('the L2 bars', async () =>
      JSON.stringify(chartById(await readCharts(s), 'chart-size')?.ticks) === JSON.stringify(['Original', '0.5']));
    assert.deepEqual((await readTabs(s)).map((tab) => tab.selected), [false, true, false]);

    // And Visualize for the trained model again brings its charts back.
    await s.switchTo(main);
    await selectModel(s, TRAINED);
    await s.clickWhenFree(VISUALIZE);
    await s.switchTo(visualization);
    await s.waitFor('the trained model\'s charts again', async () => {
      const again = await readCharts(s);
      return chartById(again, 'chart-latency-devices')?.drawn && !chartById(again, 'chart-size');
    }, 30000);
    assert.deepEqual(await readTabs(s), []);
  });
});

test('a training in progress on the simulator grows in the open window without a click', { skip }, async () => {
  const project = `e2e-live-${process.pid}`;
  const name = 'live-run';
  await makeProject(project);
  try {
    // Thirty epochs, one a second.
    const { stdout } = await run('/usr/bin/python3', [path.join(root, 'sim/simctl.py'), 'train', project, name, '--epochs', '30', '--epoch-seconds', '1']);
    assert.equal(stdout.trim(), `${project}/Trained models/${name}`);
    await withApp(remembered(project), async (s) => {
      await waitForTree(s, project, name);
      await s.waitFor(`${project} current`, async () => (await treeTitle(s)) === project, 30000);
      await selectModel(s, name);
      await openVisualization(s);

      const counts = [];
      await s.waitFor('the curves to grow twice', async () => {
        const loss = chartById(await readCharts(s), 'chart-loss');
        const count = loss?.drawn ? loss.ticks.length : 0;
        if (count > 0 && count !== counts.at(-1)) counts.push(count);
        return counts.length >= 3;
      }, 40000);
      assert.deepEqual(counts, [...counts].sort((a, b) => a - b), `the curves only grow: ${counts}`);
      const { ticks } = chartById(await readCharts(s), 'chart-loss');
      assert.deepEqual(ticks, epochs(ticks.length), 'in epoch order');
      // The update that ends the run arrives too: all thirty epochs.
      await s.waitFor('the finished curves', async () =>
        JSON.stringify(chartById(await readCharts(s), 'chart-loss')?.ticks) === JSON.stringify(epochs(30)), 60000);
    });
  } finally {
    await removeTree(project);
  }
});
