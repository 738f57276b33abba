// The host as a security and reliability boundary, on the real app: servers that cut bodies
// short or never answer, downloads that stall, and host calls no page of the app would make.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { createWindow, hostCall, waitForPath, withApp } from './lib/app.mjs';
import { MODEL, startFaultyServer } from './lib/faultyServer.mjs';
import { visibleWindows, windowGeometry } from './lib/x11.mjs';

let server;
before(async () => {
  server = await startFaultyServer();
});
after(async () => {
  await server.close();
});

const quoted = JSON.stringify;
const downloadsOf = (home) => path.join(home.dir, 'Downloads');

/** A short time limit, so that the tests need not wait for the default one. */
function shortLimits(home) {
  home.env.HALYARD_NET_TIMEOUT = '2';
  mkdirSync(downloadsOf(home));
}

const saveFile = (s, url, filename) =>
  hostCall(s, `window.__host.invoke('save_file', ${quoted({ url, filename })})`);

/** `depth` arrays, one inside the other, as JSON text. */
const nested = (depth) => '['.repeat(depth) + '1' + ']'.repeat(depth);

test('downloads: only a complete answer with a 2xx status becomes a file', async () => {
  await withApp(null, async (s, home) => {
    const dir = await hostCall(s, 'window.__host.path.downloadDir()');
    assert.deepEqual(dir, { ok: true, value: downloadsOf(home) + path.sep });
    const saved = (name) => ({ ok: true, value: path.join(downloadsOf(home), name) });
    const failed = (text) => (outcome) => !outcome.ok && outcome.error.includes(text);
    const cases = [
      ['/files/model.onnx', 'model.onnx', saved('model.onnx')],
      ['/files/model.onnx', downloadsOf(home) + '/model.onnx', saved('model_1.onnx')],
      ['/files/missing', 'missing.onnx', failed('the server answered 404 Not Found')],
      ['/files/cut-between-chunks', 'cut.onnx', failed('closed before the whole file arrived')],
      ['/files/cut-fixed-length', 'cut.onnx', failed('closed before the whole file arrived')],
      ['/stall', 'stalled.onnx', failed('timed out')],
      ['/files/model.onnx', 'sub/model.onnx', failed('must be a file name or an absolute path')],
      ['/files/model.onnx', '../model.onnx', failed('must be a file name or an absolute path')],
      ['/files/model.onnx', path.join(home.dir, 'model.onnx'), failed('is not inside')],
      ['/files/model.onnx', downloadsOf(home) + '/', failed('names a folder')],
      ['/files/model.onnx', 'model\u0000.onnx', failed('control character')],
    ];
    for (const [route, filename, expected] of cases) {
      const outcome = await saveFile(s, server.url(route), filename);
      if (typeof expected === 'function') {
        assert.ok(expected(outcome), `${route} as ${quoted(filename)}: ${quoted(outcome)}`);
      } else {
        assert.deepEqual(outcome, expected, `${route} as ${quoted(filename)}`);
      }
    }
    const refused = await saveFile(s, 'file:///etc/passwd', 'passwd');
    assert.match(refused.error, /only http, https addresses are allowed/);
    // Nothing but the two whole files: no error page, no partial body, no temporary file.
    assert.deepEqual(readdirSync(downloadsOf(home)).sort(), ['model.onnx', 'model_1.onnx']);
    assert.equal(readFileSync(path.join(downloadsOf(home), 'model_1.onnx'), 'utf8'), MODEL);
    assert.deepEqual(readdirSync(home.dir).filter((name) => name.includes('model')), []);
  }, { prepare: shortLimits });
});

test('requests to a server that never answers time out and give their connections back', async () => {
  await withApp(null, async (s) => {
    const outcomes = await hostCall(
      s,
      `Promise.allSettled(Array.from({ length: 20 }, () =>
         window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/stall'))} })))
         .then((all) => all.map((r) => r.status === 'rejected' ? r.reason.message : 'answered'))`,
    );
    assert.equal(outcomes.ok, true, quoted(outcomes));
    assert.deepEqual(new Set(outcomes.value), new Set(['timed out: the server sent nothing for 2 s']));
    const answer = await hostCall(
      s,
      `window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/api/status'))} }).then((a) => a.status)`,
    );
    assert.deepEqual(answer, { ok: true, value: 200 });

    const socket = await hostCall(
      s,
      `new Promise((resolve) => window.__host.net.wsOpen(${quoted(server.url('/stall').replace('http', 'ws'))},
         (notice) => { if (notice.type === 'error') resolve(notice.message); }))`,
    );
    assert.deepEqual(socket, { ok: true, value: 'timed out: no answer to the socket handshake within 2 s' });
  }, { prepare: shortLimits });
});

test('answers that come long after their call reach the page, and the host lives on', async () => {
  // WebKit drops its context for script messages once it has been idle 10 s; answers that came
  // after that crashed the host within a few rounds.
  await withApp(null, async (s) => {
    for (let round = 0; round < 3; round += 1) {
      const outcome = await hostCall(
        s,
        `Promise.all(Array.from({ length: 4 }, (_, i) =>
           window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/late'))} + '?ms=' + (12000 + 500 * i) })))
           .then((all) => all.map((a) => JSON.parse(a.body).note))`,
      );
      assert.deepEqual(outcome, { ok: true, value: Array(4).fill('late answer') }, `round ${round}`);
    }
  });
});

test('the page cancels requests it no longer waits for; their connections close at once', async () => {
  // The default limit (30 s) is far away: only the cancellation can end these requests.
  await withApp(null, async (s) => {
    await hostCall(
      s,
      `(() => {
         window.__abort = new AbortController();
         window.__cancelled = Promise.allSettled(Array.from({ length: 16 }, () =>
           window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/stall'))} },
                                     window.__abort.signal)))
           .then((all) => all.map((r) => r.status === 'rejected' ? r.reason.name : 'answered'));
       })()`,
    );
    await s.waitFor('16 stalled connections', async () => server.open() === 16);
    await hostCall(s, 'window.__abort.abort()');
    assert.deepEqual(await hostCall(s, 'window.__cancelled.then((names) => [...new Set(names)])'), {
      ok: true,
      value: ['AbortError'],
    });
    await s.waitFor('the connections to close', async () => server.open() === 0);
    const answer = await hostCall(
      s,
      `window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/api/status'))} }).then((a) => a.status)`,
    );
    assert.deepEqual(answer, { ok: true, value: 200 });
    // A signal aborted before the call sends nothing.
    assert.deepEqual(
      await hostCall(s, `window.__host.net.request({ method: 'GET', url: ${quoted(server.url('/stall'))} },
                           AbortSignal.abort()).catch((e) => e.name)`),
      { ok: true, value: 'AbortError' },
    );
    assert.equal(server.open(), 0);
  });
});

test('stalled downloads never hold up window commands or a sign-out', async () => {
  await withApp(null, async (s, home) => {
    await waitForPath(s, '/login');
    await hostCall(
      s,
      `(() => { window.__downloads = Array.from({ length: 6 }, (_, i) =>
         window.__host.invoke('save_file', { url: ${quoted(server.url('/stall'))}, filename: 'f' + i })
           .catch((e) => e.message)); })()`,
    );
    await s.waitFor('six stalled downloads', async () => server.open() === 6);
    assert.deepEqual(
      await hostCall(s, "window.__host.invoke('change_main_window_size', {width: 1000, height: 700})"),
      { ok: true, value: null },
    );
    await hostCall(s, "window.__host.event.emit('transfer-login-info', true)");
    assert.deepEqual(await createWindow(s, 'Train', '/main/examplecode/train'), { ok: true, value: null });
    await s.waitFor('two windows', async () => (await s.handles()).length === 2);
    await hostCall(s, "window.__host.event.emit('transfer-login-info', false)");
    await s.waitFor('the task window to close', async () => (await s.handles()).length === 1);
    assert.equal(server.open(), 6, 'the downloads still wait, and nothing else did');
    assert.deepEqual(readdirSync(downloadsOf(home)).filter((name) => !name.startsWith('.')), []);
  }, { prepare: (home) => mkdirSync(downloadsOf(home)) });
});

test('over-long addresses are refused with a clear text and never crash the host', async () => {
  await withApp(null, async (s) => {
    await waitForPath(s, '/login');
    const long = `https://${'a'.repeat(40000)}`;
    const opened = await hostCall(s, `window.__host.opener.open(${quoted(long)})`);
    assert.equal(opened.ok, false);
    assert.match(opened.error, /^Not allowed to open https:\/\/a+… \(40008 bytes\): longer than 8192 characters$/);

    // A user clicks a link of 100,000 characters meant for a new window.
    await s.execute(
      `const a = document.createElement('a');
       a.id = 'long-link'; a.target = '_blank'; a.textContent = 'long link';
       a.href = 'https://example.com/' + 'b'.repeat(100000);
       a.style = 'position: fixed; top: 0; left: 0; z-index: 99999; background: white';
       document.body.appendChild(a);`,
    );
    await s.click(await s.find('#long-link'));
    const cases = [
      [`window.__host.window.create(${quoted({ label: 'L'.repeat(200), url: '/', title: 't', width: 100, height: 100, minWidth: 0, minHeight: 0 })})`,
        /a window label is at most 128 characters/],
      [`window.__host.window.create(${quoted({ label: 'Long', url: `/${'r'.repeat(10000)}`, title: 't', width: 100, height: 100, minWidth: 0, minHeight: 0 })})`,
        /not a route of the app/],
      [`window.__host.net.request({ method: 'GET', url: ${quoted(`http://127.0.0.1/${'a'.repeat(10000)}`)} })`,
        /longer than 8192 characters/],
    ];
    for (const [call, error] of cases) {
      const outcome = await hostCall(s, call);
      assert.equal(outcome.ok, false, call.slice(0, 80));
      assert.match(outcome.error, error);
    }
    // Still there, still answering.
    assert.deepEqual(await hostCall(s, 'window.__host.window.labels()'), { ok: true, value: ['main'] });
  });
});

test('window sizes are held to the screen and titles to a sane length', async () => {
  await withApp(null, async (s) => {
    await waitForPath(s, '/login');
    const huge = 1000000;
    const created = await hostCall(
      s,
      `window.__host.window.create({ label: 'Huge', url: '/main/visualization', title: 'T'.repeat(20000000),
         width: ${huge}, height: ${huge}, minWidth: ${huge}, minHeight: ${huge} })`,
    );
    assert.deepEqual(created, { ok: true, value: null });
    const [id] = await s.waitFor('the huge window', async () => {
      const ids = await visibleWindows(`^T{256}$`);
      return ids.length ? ids : null;
    });
    const fits = ({ width, height }) => width >= 1 && width <= 1920 && height >= 1 && height <= 1080;
    assert.ok(fits(await windowGeometry(id)), quoted(await windowGeometry(id)));

    for (const [width, height] of [[huge, huge], [-5, 0], [1e300, -1e300]]) {
      const resized = await hostCall(s, `window.__host.invoke('change_main_window_size', ${quoted({ width, height })})`);
      assert.deepEqual(resized, { ok: true, value: null });
    }
    const [main] = await visibleWindows('^Halyard$');
    assert.ok(fits(await windowGeometry(main)), quoted(await windowGeometry(main)));
  });
});

test('store files stay in the configuration folder, nest boundedly and leave no litter', async () => {
  const deep = `{"isFirstLogin": false, "deep": ${nested(20000)}}`;
  await withApp(null, async (s, home) => {
    await waitForPath(s, '/login');
    const config = path.dirname(home.settingsFile);
    // The deep file was treated as unreadable: kept aside, replaced by a fresh record.
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
    assert.ok(statSync(home.settingsFile).size < 1024);
    assert.equal(readFileSync(`${home.settingsFile}.unreadable`, 'utf8'), deep);
    assert.deepEqual(readdirSync(config).sort(), ['notes.txt', 'setting.json', 'setting.json.unreadable']);

    const settings = quoted(home.settingsFile);
    // Decoys outside the folder, in the test's own home: a host that failed this test must not
    // replace a real system file.
    const outside = path.join(home.dir, 'outside');
    const cases = [
      [`window.__host.store.load(${quoted(path.join(outside, 'passwd'))})`, /is not inside/],
      [`window.__host.store.save(${quoted(path.join(outside, 'x.json'))})`, /is not inside/],
      [`window.__host.store.save(${quoted(`${config}/../setting.json`)})`, /must not hold/],
      [`window.__host.store.set(${quoted(`${config}/notes.txt`)}, 'k', 1)`, /must be named <name>.json/],
      [`window.__host.store.get(${quoted(`${config}/set\u0000ting.json`)}, 'k')`, /control character/],
      [`window.__host.store.set(${settings}, 'deep', JSON.parse('${nested(5000)}'))`, /nested deeper than 64 levels/],
      [`window.__host.event.emit('deep', JSON.parse('${nested(5000)}'))`, /nested deeper than 64 levels/],
      ["window.__host.path.join('/home', 'a\u0000b')", /invalid argument 'parts'/],
    ];
    for (const [call, error] of cases) {
      const outcome = await hostCall(s, call);
      assert.equal(outcome.ok, false, call.slice(0, 80));
      assert.match(outcome.error, error);
    }
    assert.deepEqual(readdirSync(outside), ['passwd']);
    assert.equal(readFileSync(path.join(outside, 'passwd'), 'utf8'), 'root:x:0:0');
    assert.deepEqual(home.readSettings(), { isFirstLogin: true });
  }, {
    prepare: (home) => {
      const config = path.dirname(home.settingsFile);
      mkdirSync(config, { recursive: true });
      writeFileSync(home.settingsFile, deep);
      // Left by saves that a kill cut short, and a file that is not the store's.
      for (const name of ['.setting.json.AbC123', '.setting.json.qwErTy']) writeFileSync(path.join(config, name), '{"is');
      writeFileSync(path.join(config, 'notes.txt'), 'mine');
      mkdirSync(path.join(home.dir, 'outside'));
      writeFileSync(path.join(home.dir, 'outside', 'passwd'), 'root:x:0:0');
    },
  });
});

test('under a file-size limit a download fails with the write error; the host lives on', async () => {
  await withApp(null, async (s, home) => {
    const outcome = await saveFile(s, server.url('/files/big?bytes=8388608'), 'big.bin');
    assert.deepEqual(outcome, {
      ok: false,
      error: `Cannot write ${path.join(downloadsOf(home), 'big.bin')}: File too large`,
    });
    assert.deepEqual(readdirSync(downloadsOf(home)), []);
    assert.deepEqual(await hostCall(s, 'window.__host.window.labels()'), { ok: true, value: ['main'] });
  }, { prepare: (home) => mkdirSync(downloadsOf(home)), fileSizeLimit: 2 << 20 });
});
