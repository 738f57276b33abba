// The main window reads the project through the snapshot program when the server can run it, and
// over REST when it cannot: a server without terminals, and one whose terminals have no python3 on
// their PATH, show the same tree, say why in one console line, and raise no connection notice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { launch, makeHome, rememberedDemoAccount, shutdown } from './lib/app.mjs';
import { startOwnServer } from './lib/ownServer.mjs';
import { readTree, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';
const simDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../sim');
const PROJECT = 'demo-project';

const noticeText = (s) =>
  s.execute(`return document.querySelector('[data-testid="connection-notice"]')?.innerText ?? null`);

const restLines = (output) => output.split('\n').filter((line) => line.includes('over REST:'));

const cases = [
  { name: 'a server that runs the snapshot program', env: {}, reason: null },
  {
    name: 'a server whose terminals are disabled',
    env: { SIM_TERMINALS: 'off' },
    reason: /over REST: the terminal could not be created/,
  },
  {
    name: 'a server whose terminals have no python3 on their PATH',
    env: { SIM_TERMINAL_PATH: path.join(simDir, 'bin') },
    reason: /over REST: the terminal's PATH has no python3/,
  },
];

const trees = [];

for (const { name, env, reason } of cases) {
  test(`${name}: the demo project's tree, ${reason ? 'over REST with one line why' : 'with no fallback'}`, { skip }, async () => {
    const server = await startOwnServer(env);
    const home = makeHome();
    home.writeSettings({ ...rememberedDemoAccount(), ...server.settings, projectPath: PROJECT });
    const app = await launch(home);
    try {
      const s = app.session;
      await waitForTree(s, PROJECT, 'resnet18-cifar10');
      // Long enough for a fallback's line to be written, short of the next poll.
      await delay(3000);
      trees.push({ name, tree: await readTree(s) });
      assert.equal(await noticeText(s), null, 'no connection notice');
      const lines = restLines(app.driver.log.join(''));
      if (reason === null) assert.deepEqual(lines, []);
      else {
        assert.equal(lines.length, 1, lines.join('\n'));
        assert.match(lines[0], reason);
      }
    } finally {
      await shutdown(app);
      home.remove();
      await server.remove();
    }
  });
}

/** One line per model row: its group, name, dot colour and marks. */
const rowsOf = (tree) =>
  tree.flatMap((group) => group.models.map((m) => `${group.name} / ${m.name}: ${m.colour} [${m.marks.join(', ')}]`));

test('every server shows the same tree', { skip }, () => {
  assert.equal(trees.length, cases.length);
  const [first, ...others] = trees;
  for (const other of others) {
    const expected = rowsOf(first.tree);
    const actual = rowsOf(other.tree);
    const diff = [
      ...expected.filter((row) => !actual.includes(row)).map((row) => `- ${row}`),
      ...actual.filter((row) => !expected.includes(row)).map((row) => `+ ${row}`),
    ];
    const shown = diff.length > 0 ? diff : ['the same rows in another order:', ...expected.map((r) => `- ${r}`), ...actual.map((r) => `+ ${r}`)];
    assert.deepEqual(other.tree, first.tree, `${other.name} against ${first.name}:\n${shown.join('\n')}`);
  }
});
