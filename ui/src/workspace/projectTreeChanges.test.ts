// Polls that re-read only the result files whose listing changed must give the tree, and so the
// selection, that reading everything gives: random change sequences against an in-memory server.

import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { fakeTransport, type FakeTransport } from '../bridge/testing/fakeTransport';
import type { ServerConnection } from './connection';
import type { ContentsEntry } from './contentsEntry';
import {
  FULL_FETCH_EVERY,
  fetchProjectTree,
  initialTreeFetchState,
  projectContentsKey,
  restTreeFetcher,
  type TreeFetchMemory,
  withFullFetchRequested,
} from './contentsPolling';
import { getProjectTree } from './jupyterClient';
import { selectModel } from './selection';
import { ChangingFolder } from './testing/changingFolder';
import { generator, type Random } from './testing/randomProject';
import { TreeReading } from './treeReading';

const serverUrl = 'http://gpu.example:8888';
const PROJECT = 'p';
const KINDS = ['Trained models', 'Compressed models'];
const STATUSES = ['in_progress', 'completed', 'error', 'stopped'];

function served(folder: ChangingFolder): {
  connection: ServerConnection;
  transport: FakeTransport;
} {
  const transport = fakeTransport(folder.responder);
  return { connection: { serverUrl, transport }, transport };
}

function record(random: Random, padding = random.int(4)): string {
  const status = random.pick(STATUSES);
  return JSON.stringify({
    task_type: 'train',
    status,
    epoch: random.int(10),
    pad: '.'.repeat(padding),
  });
}

/** The same text with one digit changed: a rewrite a listing shows with the same size. */
function sameSizeRewrite(text: string, random: Random): string {
  const changed = text.replace(/"epoch":(\d)/, (_, digit: string) => {
    const next = (Number(digit) + 1 + random.int(8)) % 10;
    return `"epoch":${next}`;
  });
  return changed === text ? text.replace('"epoch":', '"epoch":1') : changed;
}

function modelFolders(folder: ChangingFolder): string[] {
  return folder.list(PROJECT, 'folder').filter((path) => path.split('/').length === 3);
}

function resultFiles(folder: ChangingFolder): string[] {
  return folder.list(PROJECT, 'file').filter((path) => path.endsWith('.json'));
}

let models = 0;

const changes: ((folder: ChangingFolder, random: Random) => void)[] = [
  function addModel(folder, random) {
    models += 1;
    folder.write(`${PROJECT}/${random.pick(KINDS)}/m${models}/metadata.json`, record(random));
  },
  function deleteModel(folder, random) {
    const all = modelFolders(folder);
    if (all.length > 0) folder.remove(random.pick(all));
  },
  function rewriteWithNewSize(folder, random) {
    const files = resultFiles(folder);
    if (files.length === 0) return;
    const file = random.pick(files);
    folder.write(file, `${folder.read(file) ?? ''} `);
  },
  function rewriteWithSameSize(folder, random) {
    const files = resultFiles(folder);
    if (files.length === 0) return;
    const file = random.pick(files);
    folder.write(file, sameSizeRewrite(folder.read(file) ?? '', random));
  },
  function rewriteAtRandom(folder, random) {
    const files = resultFiles(folder);
    if (files.length > 0) folder.write(random.pick(files), record(random));
  },
  function addBenchmark(folder, random) {
    const all = modelFolders(folder);
    if (all.length > 0) folder.write(`${random.pick(all)}/benchmark.json`, `[${record(random)}]`);
  },
  function addConversion(folder, random) {
    const all = modelFolders(folder);
    if (all.length === 0) return;
    models += 1;
    folder.write(`${random.pick(all)}/Converted/c${models}/metadata.json`, record(random));
  },
  function deleteResultFile(folder, random) {
    const files = resultFiles(folder);
    if (files.length > 0) folder.remove(random.pick(files));
  },
  function fileBecomesFolder(folder, random) {
    const files = resultFiles(folder);
    if (files.length > 0) folder.makeFolder(random.pick(files));
  },
  function addModelFile(folder, random) {
    const all = modelFolders(folder);
    if (all.length > 0) folder.write(`${random.pick(all)}/model.onnx`, 'x'.repeat(random.int(9)));
  },
];

function seeded(seed: number, resolutionMs: number): { folder: ChangingFolder; random: Random } {
  const random = generator(seed);
  const folder = new ChangingFolder(resolutionMs);
  folder.write(`${PROJECT}/metadata.json`, '{"project": true}');
  for (let i = 0; i < 4; i += 1) changes[0](folder, random);
  return { folder, random };
}

function applyChanges(folder: ChangingFolder, random: Random, advance: () => number): void {
  for (let i = 0, n = 1 + random.int(3); i < n; i += 1) {
    folder.now += advance();
    random.pick(changes)(folder, random);
  }
}

async function fullTree(connection: ServerConnection): Promise<ContentsEntry[] | null> {
  return getProjectTree({ connection, path: PROJECT });
}

interface FlatEntry {
  listed: Omit<ContentsEntry, 'content'>;
  text: unknown;
}

/** Every entry of a tree by path: what its listing says, and a file's text. */
function flatten(tree: readonly ContentsEntry[] | null, into = new Map<string, FlatEntry>()) {
  for (const { content, ...listed } of tree ?? []) {
    into.set(listed.path, { listed, text: Array.isArray(content) ? null : content });
    if (Array.isArray(content)) flatten(content, into);
  }
  return into;
}

/** Polls as the project contents query does: each fetch sees the tree the one before cached. */
function poller(folder: ChangingFolder) {
  const { connection, transport } = served(folder);
  const queryClient = new QueryClient();
  let state = initialTreeFetchState();
  const memory: TreeFetchMemory = {
    read: () => state,
    update: (update) => {
      state = update(state);
    },
  };
  const poll = async (project = PROJECT) => {
    const key = projectContentsKey(serverUrl, project);
    const previous = queryClient.getQueryData<ContentsEntry[] | null>(key);
    const tree = await fetchProjectTree({
      fetchTree: restTreeFetcher,
      memory,
      connection,
      projectPath: project,
      previous,
    });
    queryClient.setQueryData(key, tree);
    return tree;
  };
  const requestFullFetch = () => memory.update(withFullFetchRequested);
  return { poll, connection, transport, requestFullFetch };
}

describe('incremental project fetch', () => {
  it.each(Array.from({ length: 16 }, (_, i) => i + 1))(
    'gives the tree and selections of a full fetch when every write shows in the listing (seed %i)',
    async (seed) => {
      // Jupyter lists times of change in microseconds: every write below moves the clock.
      const { folder, random } = seeded(seed, 1);
      const { connection, transport } = served(folder);
      let tree = await fullTree(connection);
      for (let step = 0; step < 25; step += 1) {
        applyChanges(folder, random, () => 1 + random.int(3000));
        const before = transport.requests.length;
        const changed = await getProjectTree({ connection, path: PROJECT, previous: tree });
        const pollRequests = transport.requests.length - before;
        const full = await fullTree(connection);
        expect(changed).toEqual(full);
        expect(pollRequests).toBeLessThanOrEqual(transport.requests.length - before - pollRequests);
        for (const path of [...modelFolders(folder), `${PROJECT}/gone/m0`]) {
          const display = path.split('/').slice(0, 3).join('/');
          expect(selectModel(changed ?? [], display, new TreeReading())).toEqual(
            selectModel(full ?? [], display, new TreeReading()),
          );
        }
        tree = changed;
      }
    },
  );

  it.each(Array.from({ length: 12 }, (_, i) => i + 1))(
    'misses only same-size rewrites within one listed second, and never for long (seed %i)',
    async (seed) => {
      const { folder, random } = seeded(seed, 1000);
      const { connection, poll } = poller(folder);
      await poll();
      let behind = 0;
      for (let step = 0; step < 40; step += 1) {
        applyChanges(folder, random, () => random.pick([0, 0, 300, 1000, 2500]));
        const polled = flatten(await poll());
        const full = flatten(await fullTree(connection));
        expect([...polled.keys()]).toEqual([...full.keys()]);
        let missed = false;
        for (const [path, { listed, text }] of full) {
          const mine = polled.get(path);
          // The listing is always current; only the text of an unchanged-looking file may lag.
          expect(mine?.listed).toEqual(listed);
          if (mine?.text !== text) missed = true;
        }
        behind = missed ? behind + 1 : 0;
        expect(behind).toBeLessThan(FULL_FETCH_EVERY);
      }
    },
  );

  it('re-reads a file when its listing shows another size or time of change', async () => {
    const cases: [string, number, (text: string) => string][] = [
      ['another size within the same second', 0, (text) => `${text} `],
      ['the same size a second later', 1000, (text) => text.replace('"epoch":1', '"epoch":2')],
    ];
    for (const [, advance, rewrite] of cases) {
      const folder = new ChangingFolder(1000);
      const file = `${PROJECT}/Trained models/m1/metadata.json`;
      folder.write(file, '{"status":"in_progress","epoch":1}');
      const { connection } = served(folder);
      const first = await fullTree(connection);
      folder.now += advance;
      folder.write(file, rewrite(folder.read(file) ?? ''));
      const polled = await getProjectTree({ connection, path: PROJECT, previous: first });
      expect(flatten(polled).get(file)?.text).toBe(folder.read(file));
    }
  });

  it('reads a same-size rewrite of the same second on a requested full fetch', async () => {
    const folder = new ChangingFolder(1000);
    const file = `${PROJECT}/Trained models/m1/metadata.json`;
    folder.write(file, '{"status":"in_progress"}');
    const { poll: pollTree, requestFullFetch } = poller(folder);
    const poll = async () => flatten(await pollTree()).get(file)?.text;
    await poll();
    folder.write(file, '{"status":"stopped"    }');
    expect(await poll()).toBe('{"status":"in_progress"}');
    requestFullFetch();
    expect(await poll()).toBe('{"status":"stopped"    }');
  });

  it('reads every file after a project switch, even with a tree of the project in the cache', async () => {
    const folder = new ChangingFolder(1);
    folder.write(`${PROJECT}/Trained models/m1/metadata.json`, '{"status":"completed"}');
    folder.write('q/Trained models/m2/metadata.json', '{"status":"completed"}');
    const { poll, transport } = poller(folder);
    const fetchOf = async (project: string) => {
      const before = transport.requests.length;
      await poll(project);
      return transport.requests.map((request) => request.url).slice(before);
    };
    const files = (urls: string[]) => urls.filter((url) => url.includes('.json?')).length;
    expect(files(await fetchOf(PROJECT))).toBe(1);
    expect(files(await fetchOf(PROJECT))).toBe(0);
    expect(files(await fetchOf('q'))).toBe(1);
    expect(files(await fetchOf(PROJECT))).toBe(1);
  });
});
