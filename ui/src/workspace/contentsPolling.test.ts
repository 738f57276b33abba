// @vitest-environment jsdom
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../shared/queryClient';
import { type FakeHost, fakeConfigDir, installFakeHost } from '../bridge/testing/fakeHost';
import { useContentsStore } from './contentsModel';
import {
  fetchProjectList,
  LIVE_POLL_INTERVAL_MS,
  fetchProjectTree,
  planProjectCheck,
  POLL_INTERVAL_MS,
  pollInterval,
  projectContentsKey,
  projectListKey,
  refreshAllContents,
  type RefreshEffects,
  restTreeFetcher,
  type TreeFetchMemory,
  withFullFetchRequested,
} from './contentsPolling';
import { applyProjectCheck } from './contentsPollingHooks';
import { useSettingsStore } from './settingsStore';
import { getProjectTree } from './jupyterClient';
import {
  contentsResponder,
  type FakeTree,
  fakeTransport,
  jsonResponse,
} from '../bridge/testing/fakeTransport';
import type { Transport } from '../bridge/transport';

const serverUrl = 'http://gpu.example:8888';

let transport: Transport;

function setTransport(installed: Transport): void {
  transport = installed;
}

/** The test server through the transport set for the test. */
function server() {
  return { serverUrl, transport };
}
const settingsFile = `${fakeConfigDir}/setting.json`;

/** What a refresh does outside the query cache, as the window's hooks do it. */
const effects: RefreshEffects = {
  reloadSettings: () => useSettingsStore.getState().initializeStore(),
  requestFullFetch: () => useContentsStore.getState().updateTreeFetch(withFullFetchRequested),
};
const memory: TreeFetchMemory = {
  read: () => useContentsStore.getState().treeFetch,
  update: (update) => useContentsStore.getState().updateTreeFetch(update),
};
const marker = '{"isProjectFolder": true}';

let host: FakeHost;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
});

afterEach(() => {
  delete window.__host;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('project keys', () => {
  it('keep a project folder called "root" apart from the project list', () => {
    expect(projectContentsKey(serverUrl, 'root')).not.toEqual(projectListKey(serverUrl));
  });

  it('keep the same project on two servers apart', () => {
    expect(projectContentsKey(serverUrl, 'proj')).not.toEqual(
      projectContentsKey('http://other:8888', 'proj'),
    );
  });
});

describe('fetchProjectList', () => {
  it.each<[string, FakeTree, string[] | null]>([
    ['an empty server root', {}, null],
    ['a root holding only files', { 'notes.txt': 'x', 'a.json': '{}' }, []],
    ['folders without a marker', { data: { 'x.txt': 'x' }, datasets: {} }, []],
    [
      'marked folders among others, in listing order',
      {
        zeta: { 'metadata.json': marker },
        datasets: { 'Object Detection': {} },
        'notes.txt': 'x',
        alpha: { 'metadata.json': marker, 'Trained models': {} },
      },
      ['zeta', 'alpha'],
    ],
  ])('lists %s', async (_, root, expected) => {
    setTransport(fakeTransport(contentsResponder(root)));
    expect(await fetchProjectList(server())).toEqual(expected);
  });

  it('leaves out a folder whose marker cannot be read and keeps the others', async () => {
    const respond = contentsResponder({
      broken: { 'metadata.json': marker },
      good: { 'metadata.json': marker },
    });
    setTransport(
      fakeTransport((request) =>
        request.url.includes('/broken/metadata.json')
          ? jsonResponse(403, { message: 'Permission denied' })
          : respond(request),
      ),
    );

    expect(await fetchProjectList(server())).toEqual(['good']);
  });

  // The saved project is removed when a list lacks it, so a list made while the server went away
  // must fail rather than come back without the projects whose markers it could not read.
  it.each<[string, () => Promise<never> | ReturnType<typeof jsonResponse>]>([
    [
      'a hub sending the reads to its own pages',
      () => ({
        ...jsonResponse(302, ''),
        headers: { location: '/hub/user/alice/api/contents/a/metadata.json' },
      }),
    ],
    ['a hub saying the server is gone', () => jsonResponse(424, { message: 'no longer running' })],
    ['a failing server', () => jsonResponse(500, {})],
    ['a refused login', () => jsonResponse(401, {})],
    ['no answer', () => Promise.reject(new Error('connection refused'))],
  ])("fails for %s between the listing and the markers' reads", async (_, answer) => {
    const respond = contentsResponder({ a: { 'metadata.json': marker }, b: {} });
    setTransport(
      fakeTransport((request) =>
        request.url.includes('metadata.json') ? answer() : respond(request),
      ),
    );
    await expect(fetchProjectList(server())).rejects.toThrow();
  });

  it('fails when the root folder cannot be listed', async () => {
    setTransport(fakeTransport(() => Promise.reject(new Error('connection refused'))));
    await expect(fetchProjectList(server())).rejects.toThrow(/connection refused/);
  });

  it('reads every marker at once', async () => {
    const root: FakeTree = { a: { 'metadata.json': marker }, b: { 'metadata.json': marker } };
    const respond = contentsResponder(root);
    const waiting: (() => void)[] = [];
    const transport = fakeTransport(
      (request) =>
        new Promise((resolve) => {
          if (request.url.includes('metadata.json')) waiting.push(() => resolve(respond(request)));
          else resolve(respond(request));
        }),
    );
    setTransport(transport);

    const listing = fetchProjectList(server());
    await vi.waitFor(() => {
      expect(waiting).toHaveLength(2);
    });
    for (const release of waiting) release();

    expect(await listing).toEqual(['a', 'b']);
  });
});

describe('planProjectCheck', () => {
  it.each<
    [string, string[] | null, string | null | undefined, ReturnType<typeof planProjectCheck>]
  >([
    ['no projects on the server', null, 'proj', { action: 'remove' }],
    ['no projects and none saved', [], null, { action: 'remove' }],
    ['the saved project still there', ['a', 'proj'], 'proj', { action: 'keep' }],
    ['the saved project gone', ['a', 'b'], 'proj', { action: 'remove' }],
    ['none saved', ['a', 'b'], null, { action: 'choose', projectPath: 'a' }],
    ['the empty text saved', ['a', 'b'], '', { action: 'choose', projectPath: 'a' }],
    ['no settings loaded', ['a'], undefined, { action: 'choose', projectPath: 'a' }],
  ])('%s', (_, list, projectPath, expected) => {
    expect(planProjectCheck(list, projectPath)).toEqual(expected);
  });
});

describe('applyProjectCheck', () => {
  const run1 = 'proj/Trained models/run1';

  async function saveProject(projectPath: string | null): Promise<void> {
    await useSettingsStore.getState().saveConfigInfo({ jupyterIp: 'http://gpu', projectPath });
    useContentsStore.getState().setSelectedPath(run1);
  }

  it('removes a vanished project from the settings file and empties the selection', async () => {
    await saveProject('proj');

    await applyProjectCheck(['other']);

    expect(useSettingsStore.getState().config?.projectPath).toBeNull();
    expect(host.readFile(settingsFile)).not.toHaveProperty('projectPath');
    expect(useContentsStore.getState().selectedPath).toBeNull();
  });

  it('saves the first project when none is saved', async () => {
    await saveProject(null);

    await applyProjectCheck(['first', 'second']);

    expect(useSettingsStore.getState().config?.projectPath).toBe('first');
    expect(host.readFile(settingsFile)).toMatchObject({ projectPath: 'first' });
  });

  it('leaves a project that is still there and its selection alone', async () => {
    await saveProject('proj');

    await applyProjectCheck(['other', 'proj']);

    expect(useSettingsStore.getState().config?.projectPath).toBe('proj');
    expect(useContentsStore.getState().selectedPath).toBe(run1);
  });

  it('reports a settings file that cannot be written', async () => {
    await saveProject('proj');
    host.savesAllowed = false;

    await expect(applyProjectCheck(null)).rejects.toThrow(/Permission denied/);
  });
});

describe('refreshAllContents', () => {
  const key = projectContentsKey(serverUrl, 'proj');

  function observe(client: QueryClient, fetch: () => Promise<string>) {
    const observer = new QueryObserver(client, { queryKey: key, queryFn: fetch });
    return observer.subscribe(() => undefined);
  }

  it('fetches every observed query again and ends when the fetches end', async () => {
    const client = createQueryClient();
    let calls = 0;
    let release!: () => void;
    const stop = observe(client, async () => {
      calls += 1;
      if (calls > 1) await new Promise<void>((resolve) => (release = resolve));
      return `tree ${calls}`;
    });
    await vi.waitFor(() => {
      expect(client.getQueryData(key)).toBe('tree 1');
    });

    let ended = false;
    const refreshing = refreshAllContents(client, effects).then(() => (ended = true));
    await vi.waitFor(() => {
      expect(calls).toBe(2);
    });
    expect(ended).toBe(false);
    release();
    await refreshing;

    expect(client.getQueryData(key)).toBe('tree 2');
    stop();
  });

  /** Observes a query whose fetches wait to be answered; records each fetch's signal. */
  function observeHeld(client: QueryClient) {
    const answers: ((tree: string) => void)[] = [];
    const signals: AbortSignal[] = [];
    const observer = new QueryObserver(client, {
      queryKey: key,
      queryFn: ({ signal }) => {
        signals.push(signal);
        return new Promise<string>((resolve) => answers.push(resolve));
      },
    });
    return { answers, signals, stop: observer.subscribe(() => undefined) };
  }

  it('abandons a repeated fetch in flight: its requests are cancelled, a late answer is ignored', async () => {
    const client = createQueryClient();
    const { answers, signals, stop } = observeHeld(client);
    await vi.waitFor(() => {
      expect(answers).toHaveLength(1);
    });
    answers[0]('first');
    await vi.waitFor(() => {
      expect(client.getQueryData(key)).toBe('first');
    });

    void client.refetchQueries();
    await vi.waitFor(() => {
      expect(answers).toHaveLength(2);
    });
    const refreshing = refreshAllContents(client, effects);
    await vi.waitFor(() => {
      expect(answers).toHaveLength(3);
    });
    expect(signals[1].aborted).toBe(true);
    answers[2]('newest');
    await refreshing;
    answers[1]('stale');
    await vi.advanceTimersByTimeAsync(0);

    expect(client.getQueryData(key)).toBe('newest');
    stop();
  });

  it("a 'join' refresh waits for the repeated fetch in flight rather than starting again", async () => {
    const client = createQueryClient();
    const { answers, signals, stop } = observeHeld(client);
    await vi.waitFor(() => {
      expect(answers).toHaveLength(1);
    });
    answers[0]('first');
    await vi.waitFor(() => {
      expect(client.getQueryData(key)).toBe('first');
    });
    void client.refetchQueries();
    await vi.waitFor(() => {
      expect(answers).toHaveLength(2);
    });

    const refreshing = refreshAllContents(client, effects, false, 'join');
    await vi.advanceTimersByTimeAsync(0);
    answers[1]('second');
    await refreshing;

    expect(answers).toHaveLength(2);
    expect(signals[1].aborted).toBe(false);
    expect(client.getQueryData(key)).toBe('second');
    stop();
  });

  it('joins a first fetch in flight instead of starting another', async () => {
    const client = createQueryClient();
    const answers: ((tree: string) => void)[] = [];
    const stop = observe(client, () => new Promise<string>((resolve) => answers.push(resolve)));
    await vi.waitFor(() => {
      expect(answers).toHaveLength(1);
    });

    const refreshing = refreshAllContents(client, effects);
    await vi.advanceTimersByTimeAsync(0);
    answers[0]('first');
    await refreshing;

    expect(answers).toHaveLength(1);
    expect(client.getQueryData(key)).toBe('first');
    stop();
  });

  it('with a reset, loads the settings again and drops every cached answer', async () => {
    const client = createQueryClient();
    client.setQueryData(key, 'tree of the old server');
    client.setQueryData(projectListKey(serverUrl), ['proj']);
    host.disk.set(settingsFile, JSON.stringify({ isFirstLogin: false, jupyterIp: 'http://new' }));

    const refreshing = refreshAllContents(client, effects, true);
    await vi.advanceTimersByTimeAsync(1000);
    await refreshing;

    expect(useSettingsStore.getState().config?.jupyterIp).toBe('http://new');
    expect(
      client
        .getQueryCache()
        .getAll()
        .map((query) => query.state.data),
    ).toEqual([undefined, undefined]);
  });
});

describe('full and incremental project fetches', () => {
  it.each<[string, (client: QueryClient) => Promise<void>, number]>([
    ['a poll tick reads no unchanged file', (client) => client.refetchQueries(), 0],
    [
      'a focus change reads no unchanged file',
      (client) => refreshAllContents(client, effects, false, 'join'),
      0,
    ],
    ["the user's Refresh reads every file", (client) => refreshAllContents(client, effects), 2],
  ])('%s', async (_, refresh, fileReads) => {
    const tree: FakeTree = {
      proj: {
        'metadata.json': '{}',
        'Trained models': { m1: { 'metadata.json': '{"status":"completed"}' } },
      },
    };
    const reader = fakeTransport(contentsResponder(tree));
    // The fake lists no time of change and size of its own; these stand for an unchanged file.
    const stamped: Transport = {
      ...reader,
      request: async (request, signal) => {
        const answer = await reader.request(request, signal);
        const entry = JSON.parse(answer.body) as { content: unknown };
        if (Array.isArray(entry.content)) {
          for (const child of entry.content as Record<string, unknown>[]) {
            Object.assign(child, { last_modified: '2026-01-01T00:00:00Z', size: 2 });
          }
        }
        return { ...answer, body: JSON.stringify(entry) };
      },
    };
    const client = createQueryClient();
    const connection = { serverUrl, transport: stamped };
    const observer = new QueryObserver(client, {
      queryKey: projectContentsKey(serverUrl, 'proj'),
      queryFn: ({ signal }) =>
        fetchProjectTree({
          fetchTree: restTreeFetcher,
          memory,
          connection,
          projectPath: 'proj',
          previous: client.getQueryData(projectContentsKey(serverUrl, 'proj')),
          signal,
        }),
    });
    const stop = observer.subscribe(() => undefined);
    await vi.waitFor(() => {
      expect(observer.getCurrentResult().isSuccess).toBe(true);
    });
    const before = reader.requests.length;
    await refresh(client);
    const files = reader.requests.slice(before).filter((r) => r.url.includes('.json?'));
    expect(files).toHaveLength(fileReads);
    expect(observer.getCurrentResult().data).toEqual(
      await getProjectTree({ connection, path: 'proj' }),
    );
    stop();
  });
});

describe('pollInterval', () => {
  it('polls live while another window follows a running model, else on the focus rule', () => {
    expect(pollInterval(false, false)).toBe(false);
    expect(pollInterval(true, false)).toBe(POLL_INTERVAL_MS);
    expect(pollInterval(false, true)).toBe(LIVE_POLL_INTERVAL_MS);
    expect(pollInterval(true, true)).toBe(LIVE_POLL_INTERVAL_MS);
  });
});
