// The detail view of the selected model on the real app against the simulator's demo project: the
// Train History rows, no accuracy for a failed compression, a long name's title, the compression
// table's figures, the start rules of the new-task menu, the benchmark device dialog and the
// Convert window it opens, deleting one benchmark record, and downloads with their progress, their
// "_1" names and a failed one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { hostCall, rememberedDemoAccount, withApp } from './lib/app.mjs';
import { writeFileSync } from 'node:fs';
import { makeProject, readText, removeTree, serverSettings, writeText } from './lib/server.mjs';
import { waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.DEMO_EMAIL) && 'no simulator';
// With a folder here, the views are captured there for review.
const shots = process.env.HALYARD_DETAIL_SHOTS;

const PROJECT = 'demo-project';
/** The main window's page as WebKit draws it, into `shots`. */
async function pageShot(s, name) {
  await delay(800);
  writeFileSync(path.join(shots, `${name}.png`), Buffer.from(await s.cmd('GET', '/screenshot'), 'base64'));
}

const settings = (server = serverSettings()) => ({ ...rememberedDemoAccount(), ...server, projectPath: PROJECT });
const downloadsOf = (home) => path.join(home.dir, 'Downloads');
const withDownloads = { prepare: (home) => mkdirSync(downloadsOf(home)) };

const bodyText = (s) => s.execute('return document.body.innerText');
const title = (s) => s.execute(`return document.querySelector('[data-testid="model-detail"] h1')?.textContent ?? ''`);

/** Clicks the model's row in the tree and waits for its detail view. */
async function selectModel(s, name) {
  await waitForTree(s, PROJECT, name);
  await s.clickWhenFree(`//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="${name}"]]/div`);
  await s.waitFor(`the detail view of ${name}`, async () => (await title(s)).endsWith(`/${name}`), 20000);
}

/** The text of the Train History row `label`, or null without that row. */
const historyCell = (s, label) =>
  s.execute(`return document.querySelector('[data-testid="train-history"] [data-label="' + arguments[0] + '"] [role="cell"]')?.textContent ?? null`, [label]);

/** The accuracy a training result gives, as the Train History writes it. */
function accuracyOf(result) {
  const mean = result.valid_metrics[result.best_epoch][result.primary_metric].mean;
  return `${(mean * 100).toFixed(2)}%`;
}

/**
 * The title's lines as drawn, from where each character lands; a space at a wrap stays at the end
 * of its line.
 */
const titleLines = (s) =>
  s.execute(`
    const heading = document.querySelector('[data-testid="model-detail"] h1');
    const walker = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);
    const lines = [];
    let top = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let at = 0; at < node.length; at += 1) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        // A character that begins a line also gives an empty box at the end of the line before.
        const boxes = range.getClientRects();
        const box = boxes[boxes.length - 1];
        if (box && (top === null || box.top > top + 2)) {
          lines.push('');
          top = box.top;
        }
        lines[lines.length - 1] += node.data[at];
      }
    }
    return lines;`);

const historyLabels = (s) =>
  s.execute(`return [...document.querySelectorAll('[data-testid="train-history"] [role="rowheader"]')].map((c) => c.textContent)`);

async function openSection(s, name) {
  await s.clickWhenFree(`//*[@data-testid="experiments"]//button[normalize-space()="${name}"]`);
  // The section unfolds with a transition; on a loaded machine a click aimed at a button inside
  // it during the transition lands where the button was a moment before.
  await s.waitFor('the section to finish unfolding', () =>
    s.execute(`return document.getAnimations()
      .filter((a) => a.effect && a.effect.getTiming().iterations !== Infinity).length === 0`));
}

async function chooseFromMenu(s, entry) {
  await s.clickWhenFree('//button[@aria-label="New task"]');
  await s.clickWhenFree(`//*[@role="menuitem"][normalize-space()="${entry}"]`);
}

async function recordEvents(s, name) {
  await s.execute(
    `window.__seen = window.__seen || {}; window.__seen[arguments[0]] = [];
     window.__host.event.listen(arguments[0], (e) => window.__seen[arguments[0]].push(e.payload ?? null));`,
    [name],
  );
}
const seen = (s, name) => s.execute('return window.__seen[arguments[0]]', [name]);

/** The texts of the benchmark tables, one list of cells per table. */
const benchmarkTables = (s) =>
  s.execute(`return [...document.querySelectorAll('[data-testid="benchmark-table"]')]
    .map((t) => [...t.querySelectorAll('[role="cell"]')].map((c) => c.textContent))`);

/**
 * A proxy in front of the simulator that sends the files of `/files/` slowly (about 6 s each,
 * with their length), and answers 404 for the paths in `missing`.
 */
async function startSlowFilesProxy(missing = []) {
  const upstream = new URL(process.env.HALYARD_JUPYTER_URL);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, upstream);
    const filePath = decodeURIComponent(url.pathname);
    if (filePath.startsWith('/files/') && missing.some((m) => filePath.endsWith(m))) {
      res.writeHead(404, { 'Content-Type': 'text/html' });
      res.end('<html>404: Not Found</html>');
      return;
    }
    const forward = http.request(
      { host: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers: { ...req.headers, host: upstream.host } },
      (answer) => {
        if (!filePath.startsWith('/files/') || answer.statusCode !== 200) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
          return;
        }
        const chunks = [];
        answer.on('data', (chunk) => chunks.push(chunk));
        answer.on('end', async () => {
          const body = Buffer.concat(chunks);
          res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
          // Thirty pieces, 200 ms apart: the progress has time to show. A screenshot run sends
          // them a second apart, so that the picture catches the dialog while the files arrive.
          const piece = Math.max(1, Math.ceil(body.length / 30));
          for (let at = 0; at < body.length && !res.destroyed; at += piece) {
            res.write(body.subarray(at, at + piece));
            await delay(shots ? 1000 : 200);
          }
          res.end();
        });
      },
    );
    forward.on('error', () => res.destroy());
    req.pipe(forward);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    settings: { jupyterIp: 'http://127.0.0.1', jupyterPort: String(server.address().port) },
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(() => resolve()); }),
  };
}

test('Train History folds to four rows for a trained model and three for a compressed one; the compression figures', { skip }, async () => {
  await withApp(settings(), async (s) => {
    await selectModel(s, 'yolox-s-coco');
    // The click opened the row's path tooltip with no pointer move over the row: it sits at the
    // row, not at the last place a pointer move was seen (at first the window's top-left corner).
    const { gap } = await s.waitFor('the row\'s path tooltip', () => s.execute(`
      const tip = [...document.querySelectorAll('[role="tooltip"]')]
        .find((t) => t.textContent.endsWith('/yolox-s-coco'));
      const row = [...document.querySelectorAll('[role="treeitem"] p')]
        .find((p) => p.textContent === 'yolox-s-coco');
      return tip && row ? { gap: row.getBoundingClientRect().top - tip.getBoundingClientRect().bottom } : null;`), 5000);
    assert.ok(gap >= 0 && gap < 40, `the tooltip ends ${gap} px above its row`);
    // Moved along the row, it follows the pointer: centred above it.
    const label = await s.find('//*[@role="treeitem"]//p[normalize-space()="yolox-s-coco"]');
    for (const offset of [-30, 30]) {
      await s.pointTo(label, offset, 0);
      await s.waitFor(`the tooltip over the pointer ${offset} px off the row's centre`, () => s.execute(`
        const tip = [...document.querySelectorAll('[role="tooltip"]')]
          .find((t) => t.textContent.endsWith('/yolox-s-coco'))?.getBoundingClientRect();
        const row = [...document.querySelectorAll('[role="treeitem"] p')]
          .find((p) => p.textContent === 'yolox-s-coco').getBoundingClientRect();
        const pointerX = row.left + row.width / 2 + arguments[0];
        return tip !== undefined && Math.abs(tip.left + tip.width / 2 - pointerX) < 3;`, [offset]), 5000);
    }
    assert.deepEqual(await historyLabels(s), ['Status', 'Path', 'Accuracy (Best Epoch)', 'Task / Model']);
    await s.clickWhenFree('//*[@data-testid="train-history"]//button[normalize-space()="Show more"]');
    await s.waitFor('all seven rows', async () => (await historyLabels(s)).length === 7);
    const record = JSON.parse(await readText(`${PROJECT}/Trained models/yolox-s-coco/metadata.json`));
    for (const shown of ['Object Detection / YOLOX-S', record.model_info.dataset, 'Channel: 3', 'Input Size: 640, 640', 'Epochs: 30']) {
      // The extra rows fade in.
      await s.waitFor(shown, async () => (await bodyText(s)).includes(shown));
    }
    await openSection(s, 'Benchmark');
    await s.waitForElement('[data-testid="benchmark-table"]');
    if (shots) await pageShot(s, 'detail-trained');

    await selectModel(s, 'mobilenetv3-l-cifar10_PR_GM_0.6');
    // Picking another model folds the table again.
    await s.waitFor('the folded table', async () => (await historyLabels(s)).length === 3);
    assert.deepEqual(await historyLabels(s), ['Status', 'Path', 'Accuracy (Best Epoch)']);
    await openSection(s, 'Compress');
    await s.waitForElement('[data-testid="compress-table"]');
    const rows = await s.execute(`return [...document.querySelectorAll('[data-testid="compress-table"] tbody tr')]
      .map((r) => [r.dataset.name, ...[...r.querySelectorAll('td')].slice(1).map((c) => c.textContent)])`);
    assert.deepEqual(rows, [
      ['Original', '21.1', '220', '5.5000'],
      ['mobilenetv3-l-cifar10_PR_GM_0.6', '4.49', '1', '2.5000'],
    ]);
    const compressed = JSON.parse(await readText(`${PROJECT}/Compressed models/mobilenetv3-l-cifar10_PR_GM_0.6/metadata.json`));
    assert.equal(await historyCell(s, 'Accuracy (Best Epoch)'), accuracyOf(compressed.training_result));
    if (shots) await pageShot(s, 'detail-compressed');

    // The compression's "Path" row leads to the model it was made from.
    await s.clickWhenFree('//*[@data-testid="train-history"]//*[@role="row"][@data-label="Path"]');
    await s.waitFor('the source model', async () => (await title(s)) === `${PROJECT}/Trained models/mobilenetv3-l-cifar10`);
  });
});

test('a failed compression shows its own status and error button, and the button shows its error', { skip }, async () => {
  // The seed's ratio of 0.95 is beyond what pruning takes: the toolkit ended that run in "error".
  const failed = 'yolox-s-coco_PR_GM_0.95';
  const record = JSON.parse(await readText(`${PROJECT}/Compressed models/${failed}/metadata.json`));
  assert.equal(record.status, 'error');
  await withApp(settings(), async (s) => {
    await selectModel(s, failed);
    assert.deepEqual(await historyLabels(s), ['Status', 'Path', 'Accuracy (Best Epoch)']);
    const status = await s.execute(`return document.querySelector('[data-testid="train-history"] [data-label="Status"] [role="cell"]').innerText`);
    assert.equal(status.trim(), 'Error');
    if (shots) await pageShot(s, 'detail-failed-compression');
    await s.clickWhenFree('//*[@data-testid="train-history"]//*[@data-label="Status"]//button[@aria-label="Error Log"]');
    const dialog = await s.waitFor('the error dialog', () =>
      s.execute(`return document.querySelector('[role="dialog"]')?.innerText ?? null`));
    for (const text of [record.error_detail.name, record.error_detail.message]) assert.ok(dialog.includes(text), `${text} in: ${dialog}`);
    if (shots) await pageShot(s, 'detail-failed-compression-error');
  });
});

test('a failed or stopped compression shows no accuracy: the one its record carries is its source model\'s', { skip }, async () => {
  const source = JSON.parse(await readText(`${PROJECT}/Trained models/yolox-s-coco/metadata.json`));
  await withApp(settings(), async (s) => {
    for (const [name, status] of [['yolox-s-coco_PR_GM_0.95', 'Error'], ['resnet18-cifar10_FD_TK_-0.2', 'Stop']]) {
      const record = JSON.parse(await readText(`${PROJECT}/Compressed models/${name}/metadata.json`));
      // The toolkit writes the source's training result into the record as the run starts.
      const copied = accuracyOf(record.training_result);
      await selectModel(s, name);
      await s.waitFor(`the status of ${name}`, async () => (await historyCell(s, 'Status'))?.trim() === status);
      if (shots) await pageShot(s, `detail-${status.toLowerCase()}-compression`);
      assert.equal(await historyCell(s, 'Accuracy (Best Epoch)'), 'N/A');
      assert.ok(!(await bodyText(s)).includes(copied), `${copied} shown for ${name}`);
    }
    // Its source still shows that accuracy as its own.
    await selectModel(s, 'yolox-s-coco');
    assert.equal(await historyCell(s, 'Accuracy (Best Epoch)'), accuracyOf(source.training_result));
  });
});

test('a long model name wraps in the title at its separators, never inside a word', { skip }, async () => {
  const project = `long names ${process.pid}`;
  const name = 'yolox-s-coco-mini_PR_GM_0.95_retrained-with-mosaic-augmentation_for-jetson-agx-orin_6.0_FP16_batch16_lr0.0005';
  const record = await readText(`${PROJECT}/Trained models/yolox-s-coco/metadata.json`);
  await makeProject(project, { [name]: JSON.parse(record) });
  try {
    await withApp({ ...settings(), projectPath: project }, async (s) => {
      await waitForTree(s, project, name);
      await s.clickWhenFree(`//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="${name}"]]/div`);
      const whole = `${project}/Trained models/${name}`;
      await s.waitFor('its detail view', async () => (await title(s)) === whole, 20000);
      if (shots) await pageShot(s, 'detail-long-name');
      const lines = await titleLines(s);
      assert.ok(lines.length > 1, `one line: ${lines}`);
      assert.equal(lines.join(''), whole);
      // Each break lies beside a separator or a space, never at a decimal point.
      lines.slice(1).forEach((line, index) => {
        const previous = lines[index];
        const inNumber = (/\d$/.test(previous) && /^\.\d/.test(line)) || (/\d\.$/.test(previous) && /^\d/.test(line));
        const atBreak = /^[_\-/.(]/.test(line) || /[\s_\-/.(]$/.test(previous);
        assert.ok(atBreak && !inNumber, `a line break inside a word: ${JSON.stringify(lines)}`);
      });
    });
  } finally {
    await removeTree(project);
  }
});

test('Convert on a stopped model is refused with the failure toast and opens nothing', { skip }, async () => {
  await withApp(settings(), async (s) => {
    await selectModel(s, 'efficientformer-voc');
    // A toast goes by itself after 5 s: every text shown is recorded as it comes.
    await s.execute(`window.__shown = [];
      new MutationObserver(() => window.__shown.push(document.body.innerText))
        .observe(document.body, { childList: true, subtree: true, characterData: true });`);
    await chooseFromMenu(s, 'Convert');
    await s.waitFor('the toast', async () =>
      (await s.execute('return window.__shown')).some((t) => t.includes('Your experiment has failed. Please start a new experiment.')));
    await delay(1000);
    assert.deepEqual(await s.execute('return window.__host.window.labels()'), ['main']);
  });
});

test('Benchmark without a completed conversion asks for the device, then the Convert window gets it in its preset', { skip }, async () => {
  await withApp(settings(), async (s) => {
    const [main] = await s.handles();
    await selectModel(s, 'Re_yolox-s-coco_PR_L2_0.5');
    await recordEvents(s, 'data-transfer-convert');
    await chooseFromMenu(s, 'Benchmark');
    await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="Benchmark your model"]]');
    assert.ok((await bodyText(s)).includes('You need to convert the model first, if you want to benchmark your model.'));
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="combobox"]');
    await s.clickWhenFree('//*[@role="option"][normalize-space()="Jetson AGX Orin 5.1.1"]');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');

    const convert = await s.waitFor('the Convert window', async () => (await s.handles()).find((h) => h !== main), 20000);
    assert.deepEqual((await s.execute('return window.__host.window.labels()')).sort(), ['Convert', 'main']);
    // The Convert page asks for its preset as it opens; a page that does not yet is asked for
    // it here, as its handshake would.
    const answered = async () => (await seen(s, 'data-transfer-convert')).length > 0;
    const deadline = Date.now() + 5000;
    while (!(await answered()) && Date.now() < deadline) await delay(200);
    if (!(await answered())) {
      await s.switchTo(convert);
      await s.waitFor('the Convert page bridge', async () => s.execute('return !!window.__host'));
      await hostCall(s, "window.__host.event.emit('sync-data-convert')");
      await s.switchTo(main);
    }
    await s.waitFor('the convert preset', answered);
    const [preset] = await seen(s, 'data-transfer-convert');
    assert.equal(preset.task, 'convert');
    assert.deepEqual(preset.presetData, { device_name: 'jetson-agx-orin', software_version: '5.1.1', target_framework: 'tensorrt' });
    assert.match(preset.target_model_path, /\/Trained models\/Re_yolox-s-coco_PR_L2_0\.5\/best\.onnx$/);
  });
});

test('deleting one benchmark record of a file with three leaves the other two on the server and in the panel', { skip }, async () => {
  const file = `${PROJECT}/Trained models/yolox-s-coco/Converted/yolox-s-coco_jetson-agx-orin_6.0_FP16/benchmark.json`;
  const original = await readText(file);
  const records = JSON.parse(original);
  assert.equal(records.length, 3);
  try {
    await withApp(settings(), async (s) => {
      await selectModel(s, 'yolox-s-coco');
      await openSection(s, 'Benchmark');
      await s.waitForElement('[data-testid="benchmark-table"]');
      const before = await benchmarkTables(s);
      const orin = (tables) => tables.filter((cells) => cells[3].startsWith('Jetson AGX Orin'));
      assert.equal(orin(before).length, 3);
      // The failed run, measured for JetPack 5.1.1.
      await s.clickWhenFree(`(//*[@data-testid="benchmark-table"][.//*[@role="cell"][normalize-space()="Jetson AGX Orin JetPack 5.1.1"]]//button[@aria-label="Delete"])[1]`);
      await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="The action cannot be undone."]]');
      await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');
      await s.waitFor('two records left in the panel', async () => orin(await benchmarkTables(s)).length === 2, 20000);
      const after = orin(await benchmarkTables(s));
      assert.deepEqual(after.map((cells) => cells[3]), ['Jetson AGX Orin JetPack 6.0', 'Jetson AGX Orin JetPack 6.0']);
      assert.equal((await benchmarkTables(s)).length, before.length - 1);
    });
    const kept = records.filter((record) => record.status !== 'error');
    const text = await readText(file);
    assert.deepEqual(JSON.parse(text), kept);
    // Written as the toolkit writes it: two-space indentation and a final line break.
    assert.equal(text, `${JSON.stringify(kept, null, 2)}\n`);
  } finally {
    await writeText(file, original);
  }
});

test('Download on an in-progress model shows the toast and no dialog', { skip }, async () => {
  await withApp(settings(), async (s) => {
    await selectModel(s, 'mobilenetv3-flowers');
    await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
    await s.waitFor('the toast', async () => (await bodyText(s)).includes('Download once the task is completed.'));
    assert.equal(await s.execute('return document.querySelectorAll(\'[role="dialog"]\').length'), 0);
  });
});

test('downloads show their progress, land with "_1" names the second time, and a 404 fails with its message and leaves no file', { skip }, async () => {
  const model = `${PROJECT}/Trained models/resnet18-cifar10`;
  const proxy = await startSlowFilesProxy();
  try {
    await withApp(settings(proxy.settings), async (s, home) => {
      await selectModel(s, 'resnet18-cifar10');
      const toasts = async () =>
        s.execute(`return [...document.querySelectorAll('.Toastify__toast')].map((t) => t.textContent)`);
      for (const [run, names] of [[1, ['best.onnx', 'model.trt']], [2, ['best_1.onnx', 'model_1.trt']]]) {
        await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
        await s.waitForElement('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
        // A converted file names the device and data type it was made for.
        await s.waitForElement('//*[@role="dialog"]//*[@role="checkbox"][starts-with(normalize-space(), "model.trt · ")][contains(., "FP")]');
        await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="All"]');
        await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
        // The page hears the host's progress reports while the files arrive.
        await s.waitFor('progress with the length', async () =>
          (await s.execute(`return [...document.querySelectorAll('[data-testid="download-progress"]')].map((p) => p.textContent)`))
            .some((t) => / of /.test(t) && !t.startsWith('0 B')));
        if (shots && run === 1) await pageShot(s, 'download-in-progress');
        // Every file saved: the dialog closes by itself and a toast says where they went.
        const [first, second] = names.map((name) => path.join(downloadsOf(home), name));
        await s.waitFor(`run ${run} saved`, async () => (await toasts()).some((t) => t.includes(`Saved as ${first} and ${second}`)), 30000);
        await s.waitFor('the dialog closed', async () => (await s.execute('return document.querySelectorAll(\'[role="dialog"]\').length')) === 0);
        await s.waitFor('the busy layer gone', async () =>
          s.execute(`const b = document.querySelector('[data-testid="download-busy"]'); return !b || getComputedStyle(b).opacity === '0' || getComputedStyle(b).visibility === 'hidden'`));
      }
      assert.deepEqual(readdirSync(downloadsOf(home)).sort(), ['best.onnx', 'best_1.onnx', 'model.trt', 'model_1.trt']);
      const served = await readText(`${model}/best.onnx`);
      assert.equal(readFileSync(path.join(downloadsOf(home), 'best_1.onnx'), 'utf8'), served);
    }, withDownloads);
  } finally {
    await proxy.close();
  }

  const failing = await startSlowFilesProxy(['/model.trt']);
  try {
    await withApp(settings(failing.settings), async (s, home) => {
      await selectModel(s, 'resnet18-cifar10');
      await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
      await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][starts-with(normalize-space(), "model.trt · ")]');
      await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
      const error = await s.waitFor('the failure', async () =>
        s.execute(`return document.querySelector('[data-testid="download-error"]')?.textContent ?? null`), 30000);
      assert.match(error, /the server answered 404 Not Found/);
      // The dialog stays usable, and nothing was written.
      await s.waitForElement('//*[@role="dialog"]//button[normalize-space()="Ok"][not(@disabled)]');
      assert.deepEqual(readdirSync(downloadsOf(home)), []);
      assert.equal(existsSync(path.join(downloadsOf(home), 'model.trt')), false);
    }, withDownloads);
  } finally {
    await failing.close();
  }
});
