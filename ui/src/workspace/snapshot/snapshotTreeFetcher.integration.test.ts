// Against the simulator's real Jupyter server (HALYARD_JUPYTER_URL, and WORKSPACE_DIR: its root
// folder, written here directly so that projects can hold what the contents interface cannot make:
// links, bytes that are no UTF-8, hidden names). Random projects read over the snapshot must give
// exactly the tree the REST reading gives, on the first read and on polls after random changes,
// and polls that come as the program's idle time runs out are read by the snapshot all the same.

import {
  appendFileSync,
  mkdirSync,
  mkdtempSync,
  renameSync,
  rmSync,
  symlinkSync,
  utimesSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { nodeTransport } from '../../bridge/nodeTransport';
import type { ServerConnection } from '../connection';
import type { TreeFetcher } from '../contentsPolling';
import { getProjectTree } from '../jupyterClient';
import { generator, type Random } from '../testing/randomProject';
import { createSnapshotTreeFetcher } from './snapshotTreeFetcher';

const serverUrl = process.env.HALYARD_JUPYTER_URL?.replace(/\/+$/, '') ?? '';
const root = process.env.WORKSPACE_DIR ?? '';
const connection: ServerConnection = { serverUrl, transport: nodeTransport };
const scratch = `snapshot it ${process.pid}`;

const NAMES = ['m0', 'mödel', "it's", 'say "hi"', 'a b', '$(echo x)', '`x`', 'ü ä'];
const KINDS = ['Trained models', 'Compressed models', 'Converted', 'datasets'];
const JUNK = ['.hidden.json', '__pycache__', 'x.json~', 'notes.txt', 'lib.so', 'n.ipynb', 'A.JSON'];

function text(random: Random): string | Buffer {
  switch (random.int(6)) {
    case 0:
      return '{"status": "compl'; // broken off
    case 1:
      return Buffer.from([0xff, 0xfe, 0x7b, 0x00, 0x80]); // no UTF-8
    case 2:
      return '';
    default:
      return `${JSON.stringify({ status: random.pick(['completed', 'in_progress', 'error']), epoch: random.int(50), name: 'ü "q" \u2028' })}\n`;
  }
}

function folder(random: Random, path: string, depth: number): void {
  mkdirSync(path, { recursive: true });
  for (let i = random.int(5); i > 0; i -= 1) {
    const roll = random.next();
    if (roll < 0.5)
      writeFileSync(
        join(path, random.pick(['metadata.json', 'benchmark.json', 'x.json'])),
        text(random),
      );
    else if (roll < 0.65) writeFileSync(join(path, random.pick(JUNK)), text(random));
    else if (depth < 5) folder(random, join(path, random.pick(['Converted', ...NAMES])), depth + 1);
  }
}

function project(seed: number): string {
  const random = generator(seed);
  const path = `${scratch}/p${seed}`;
  const disk = join(root, path);
  rmSync(disk, { recursive: true, force: true });
  mkdirSync(disk, { recursive: true });
  for (const kind of KINDS.filter(() => random.next() < 0.8)) {
    for (let i = random.int(4); i > 0; i -= 1)
      folder(random, join(disk, kind, random.pick(NAMES)), 0);
  }
  if (random.next() < 0.5) mkdirSync(join(disk, '.cache', 'x'), { recursive: true });
  // A link inside the root, to a result file and to a folder, as the server follows them.
  if (random.next() < 0.5) {
    writeFileSync(join(disk, 'target.json'), '{"status":"completed"}');
    symlinkSync(join(disk, 'target.json'), join(disk, 'linked.json'));
  }
  return path;
}

/** Random changes between polls: rewrites, new and removed models, a rewrite of the same size. */
function change(random: Random, path: string): void {
  const disk = join(root, path);
  const model = join(disk, random.pick(KINDS), random.pick(NAMES));
  switch (random.int(4)) {
    case 0:
      folder(random, model, 0);
      break;
    case 1:
      rmSync(model, { recursive: true, force: true });
      break;
    case 2:
      mkdirSync(model, { recursive: true });
      writeFileSync(join(model, 'metadata.json'), '{"status":"in_progress","epoch":1}');
      break;
    default:
      mkdirSync(model, { recursive: true });
      appendFileSync(join(model, 'benchmark.json'), ' ');
  }
}

const noFallback: TreeFetcher = () => Promise.reject(new Error('the snapshot fell back to REST'));

const rest = (projectPath: string) => getProjectTree({ connection, path: projectPath });

describe.skipIf(serverUrl === '' || root === '')('the project snapshot on a real server', () => {
  afterAll(() => rmSync(join(root, scratch), { recursive: true, force: true }));

  it('gives the REST tree for random projects, first read and polls after changes', async () => {
    const lines: string[] = [];
    const { fetchTree, dispose } = createSnapshotTreeFetcher({
      fallback: noFallback,
      log: (line) => lines.push(line),
    });
    try {
      for (let seed = 1; seed <= 12; seed += 1) {
        const projectPath = project(seed);
        const random = generator(seed * 7919);
        let held = await fetchTree({ connection, projectPath, previous: undefined });
        expect(held, `seed ${seed}`).toEqual(await rest(projectPath));
        for (let poll = 0; poll < 3; poll += 1) {
          if (poll > 0) change(random, projectPath);
          const next = await fetchTree({ connection, projectPath, previous: held ?? undefined });
          expect(next, `seed ${seed}, poll ${poll}`).toEqual(await rest(projectPath));
          // Nothing changed: the tree held is the answer, not a copy of it.
          if (poll === 0) expect(next).toBe(held);
          held = next;
        }
      }
      expect(lines).toEqual([]);
    } finally {
      dispose();
    }
  }, 240_000);

  it('sees a rewrite that keeps the size and the time of change', async () => {
    const projectPath = `${scratch}/same`;
    const file = join(root, projectPath, 'Trained models', 'm', 'metadata.json');
    mkdirSync(join(file, '..'), { recursive: true });
    writeFileSync(file, '{"status":"in_progress"}');
    const { fetchTree, dispose } = createSnapshotTreeFetcher({ fallback: noFallback });
    try {
      const first = await fetchTree({ connection, projectPath, previous: undefined });
      const stamp = new Date('2024-01-01T00:00:00Z');
      utimesSync(file, stamp, stamp);
      const held = await fetchTree({ connection, projectPath, previous: first ?? undefined });
      writeFileSync(file, '{"status":"completed"  }');
      utimesSync(file, stamp, stamp);
      const next = await fetchTree({ connection, projectPath, previous: held ?? undefined });
      expect(next).toEqual(await rest(projectPath));
      expect(JSON.stringify(next)).toContain('completed');
    } finally {
      dispose();
    }
  }, 60_000);

  it('sees folders added, removed and renamed in folders it listed a while before', async () => {
    const projectPath = `${scratch}/settled`;
    const disk = join(root, projectPath);
    for (const name of ['a', 'b', 'c']) {
      mkdirSync(join(disk, 'Trained models', name), { recursive: true });
      writeFileSync(join(disk, 'Trained models', name, 'metadata.json'), `{"name":"${name}"}`);
    }
    // Past the margin within which a folder is listed again whatever its status says.
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const { fetchTree, dispose } = createSnapshotTreeFetcher({ fallback: noFallback });
    try {
      let held = await fetchTree({ connection, projectPath, previous: undefined });
      const changes = [
        () => mkdirSync(join(disk, 'Trained models', 'd')),
        () => rmSync(join(disk, 'Trained models', 'a'), { recursive: true }),
        () =>
          renameSync(
            join(disk, 'Trained models', 'b', 'metadata.json'),
            join(disk, 'Trained models', 'b', 'benchmark.json'),
          ),
      ];
      for (const change of changes) {
        change();
        held = await fetchTree({ connection, projectPath, previous: held ?? undefined });
        expect(held).toEqual(await rest(projectPath));
      }
    } finally {
      dispose();
    }
  }, 60_000);

  it('reads every poll by the snapshot, however near the end of its idle time it comes', async () => {
    const projectPath = `${scratch}/idle`;
    const model = join(root, projectPath, 'Trained models', 'm');
    mkdirSync(model, { recursive: true });
    writeFileSync(join(model, 'metadata.json'), '{"status":"completed"}');
    const lines: string[] = [];
    // Typed into while a second is left of its four, the program is started afresh after that.
    const { fetchTree, dispose } = createSnapshotTreeFetcher({
      fallback: noFallback,
      log: (line) => lines.push(line),
      idleSeconds: 4,
      runLimitMs: 3000,
    });
    try {
      let held = await fetchTree({ connection, projectPath, previous: undefined });
      // Around the reuse limit, and around the moment the program ends on its own.
      for (const gap of [200, 800, 1200, 3800, 3900, 4000, 4100, 4200]) {
        await new Promise((resolve) => setTimeout(resolve, gap));
        held = await fetchTree({ connection, projectPath, previous: held ?? undefined });
        expect(held, `after ${gap} ms`).toEqual(await rest(projectPath));
      }
      expect(lines).toEqual([]);
    } finally {
      dispose();
    }
  }, 120_000);

  it('falls back to REST with one line that says why, for a link out of the root', async () => {
    const projectPath = `${scratch}/out`;
    mkdirSync(join(root, projectPath, 'Trained models'), { recursive: true });
    const outside = mkdtempSync(join(tmpdir(), 'outside-'));
    writeFileSync(join(outside, 'metadata.json'), '{"status":"completed"}');
    symlinkSync(outside, join(root, projectPath, 'Trained models', 'elsewhere'));
    const lines: string[] = [];
    const { fetchTree, dispose } = createSnapshotTreeFetcher({ log: (line) => lines.push(line) });
    try {
      // The contents interface follows the link; the snapshot never does, so REST reads it.
      const tree = await fetchTree({ connection, projectPath, previous: undefined });
      expect(tree).toEqual(await rest(projectPath));
      expect(JSON.stringify(tree)).toContain('elsewhere/metadata.json');
      expect(lines).toEqual([expect.stringMatching(/over REST: .*leads out of the server's root/)]);
    } finally {
      dispose();
      rmSync(outside, { recursive: true, force: true });
    }
  }, 60_000);
});
