import { notifyManager, QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitEvent } from '../bridge/host';
import { createQueryClient } from '../shared/queryClient';
import { type FakeHost, installFakeHost } from '../bridge/testing/fakeHost';
import { addFakeWindows, type FakeWindows } from '../bridge/testing/fakeWindows';
import { useContentsStore } from './contentsModel';
import {
  type ProjectContentsFlags,
  type ProjectListState,
  useContentsEvents,
  useFocusPolling,
  useProjectContents,
  useProjectList,
} from './contentsPollingHooks';
import type { ContentsEntry } from './contentsEntry';
import { contentsQueryKey, refreshAllContents, withFullFetchRequested } from './contentsPolling';
import { indexProject, selectedModelIn } from './projectIndex';
import type { SelectedModelInfo } from './selection';
import { TreeReading } from './treeReading';
import { type Settings, useSettingsStore } from './settingsStore';
import {
  contentsResponder,
  type FakeTransport,
  type FakeTree,
  fakeTransport,
} from '../bridge/testing/fakeTransport';
import type { TransportResponse } from '../bridge/transport';
import { switchableTransport } from '../bridge/testing/fakeTransport';
import type { TaskType } from '../shared/vocabulary';

import { TransportProvider } from './connectionContext';

const served = switchableTransport();

const server = { jupyterIp: 'http://gpu.example', jupyterPort: '8888' };
const marker = '{"isProjectFolder": true}';
const record = (status: string) => JSON.stringify({ task_type: 'train', status });

let host: FakeHost;
let windows: FakeWindows;
let root: FakeTree;
let transport: FakeTransport;
/** While set, every request fails with this text, like an unreachable server. */
let outage: string | null;
/** While set, requests wait until it is called. */
let held: Promise<void> | null;
let queryClient: QueryClient;

const opened: (TaskType | null)[] = [];

function trainedModels(models: Record<string, string>): FakeTree {
  return Object.fromEntries(
    Object.entries(models).map(([name, text]) => [name, { 'metadata.json': text }]),
  );
}

function newServerTree(): FakeTree {
  return {
    proj: {
      'metadata.json': marker,
      'Trained models': trainedModels({ run1: record('in_progress') }),
    },
    other: { 'metadata.json': marker, 'Trained models': {} },
    datasets: { 'Object Detection': {} },
  };
}

function holdRequests(): () => void {
  let release!: () => void;
  held = new Promise<void>((resolve) => (release = resolve));
  return () => {
    held = null;
    release();
  };
}

/** Reads of the project folder itself: one per fetch of the tree. */
function treeFetches(project = 'proj'): number {
  return transport.requests.filter((request) =>
    new URL(request.url).pathname.endsWith(`/api/contents/${project}`),
  ).length;
}

function listFetches(): number {
  return transport.requests.filter((request) => new URL(request.url).pathname === '/api/contents')
    .length;
}

function MainWindow({ withList = false }: { withList?: boolean }) {
  const flags = useProjectContents();
  useFocusPolling();
  useContentsEvents((task) => opened.push(task));
  return (
    <>
      <output data-testid="contents-flags">{JSON.stringify(flags)}</output>
      {withList && <ProjectList />}
    </>
  );
}

function ProjectList() {
  return <output data-testid="project-list">{JSON.stringify(useProjectList())}</output>;
}

/** What the screens see; a list not fetched yet shows as a missing `projectList`. */
function shown(testId: 'contents-flags'): ProjectContentsFlags;
function shown(testId: 'project-list'): ProjectListState;
function shown(testId: string): unknown {
  return JSON.parse(screen.getByTestId(testId).textContent) as unknown;
}

function refresh(withResetConfig = false): Promise<void> {
  const effects = {
    reloadSettings: () => useSettingsStore.getState().initializeStore(),
    requestFullFetch: () => useContentsStore.getState().updateTreeFetch(withFullFetchRequested),
  };
  return refreshAllContents(queryClient, effects, withResetConfig);
}

function start(withList = false) {
  return render(
    <QueryClientProvider client={queryClient}>
      <TransportProvider transport={served}>
        <MainWindow withList={withList} />
      </TransportProvider>
    </QueryClientProvider>,
  );
}

async function passTime(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function saveSettings(settings: Partial<Settings>): Promise<void> {
  await act(() => useSettingsStore.getState().saveConfigInfo(settings));
}

/** The current project's tree as the query cache holds it; empty without an answer. */
function currentTree(): ContentsEntry[] {
  const [, tree] =
    queryClient
      .getQueriesData<ContentsEntry[] | null>({ queryKey: [contentsQueryKey] })
      .find(([key]) => key[2] === 'project' && key[3] === (projectPath() ?? '')) ?? [];
  return tree ?? [];
}

function contentNames(): string[] | undefined {
  return currentTree().map((entry) => entry.name);
}

/** The selected model's record, as the screens derive it. */
function selectedModelInfo(): SelectedModelInfo {
  const stored = useContentsStore.getState().selectedPath;
  return selectedModelIn(indexProject(currentTree(), new TreeReading()), stored).selection;
}

function projectPath(): string | null | undefined {
  return useSettingsStore.getState().config?.projectPath;
}

function selectedStatus(): string | undefined {
  return selectedModelInfo().modelInfo?.status;
}

beforeEach(async () => {
  vi.useFakeTimers();
  // Observers hear of cache changes in the same turn, so that moving the clock shows their effect.
  notifyManager.setScheduler(queueMicrotask);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  windows = addFakeWindows(host);
  root = newServerTree();
  outage = null;
  held = null;
  transport = fakeTransport(async (request): Promise<TransportResponse> => {
    if (held) await held;
    if (outage !== null) throw new Error(outage);
    return contentsResponder(root)(request);
  });
  served.install(transport);
  queryClient = createQueryClient();
  opened.length = 0;
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  await useSettingsStore.getState().saveConfigInfo({ ...server, projectPath: 'proj' });
});

afterEach(() => {
  // Pages go while the host is still there, as in the app: their notifications are told on the way.
  cleanup();
  notifyManager.setScheduler((callback) => setTimeout(callback, 0));
  queryClient.clear();
  delete window.__host;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('polling and focus', () => {
  it('fetches once while unfocused, then at once on focus and every 30 s while focused', async () => {
    start();
    await passTime(0);
    expect(treeFetches()).toBe(1);

    await passTime(5 * 60_000);
    expect(treeFetches()).toBe(1);

    act(() => windows.setFocus(true));
    await passTime(0);
    expect(treeFetches()).toBe(2);
    expect(useContentsStore.getState().isInterval).toBe(true);

    await passTime(29_999);
    expect(treeFetches()).toBe(2);
    await passTime(1);
    expect(treeFetches()).toBe(3);
    await passTime(30_000);
    expect(treeFetches()).toBe(4);

    act(() => windows.setFocus(false));
    await passTime(5 * 60_000);
    expect(treeFetches()).toBe(4);
    expect(useContentsStore.getState().isInterval).toBe(false);
  });

  it('pauses the repetition while the page is hidden', async () => {
    start();
    act(() => windows.setFocus(true));
    await passTime(0);
    const before = treeFetches();

    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await passTime(3 * 30_000);
    expect(treeFetches()).toBe(before);

    visibility.mockReturnValue('visible');
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await passTime(30_000);
    expect(treeFetches()).toBe(before + 1);
  });

  it('stops following the focus when the main frame goes', () => {
    const { unmount } = start();
    expect(windows.focusSubscribers()).toBe(1);
    unmount();
    expect(windows.focusSubscribers()).toBe(0);
  });

  it('refreshes at once on "refresh-contents"', async () => {
    start();
    await passTime(0);

    await act(() => emitEvent('refresh-contents'));
    await passTime(0);

    expect(treeFetches()).toBe(2);
  });
});

describe('project contents', () => {
  it('pushes the tree and reports the loading flags of the first fetch and of a refresh', async () => {
    const release = holdRequests();
    start();
    expect(shown('contents-flags')).toEqual({
      isContentsLoading: true,
      isFirstLoading: true,
      isFirstLoaded: false,
    });
    expect(currentTree()).toEqual([]);

    release();
    await passTime(0);
    expect(shown('contents-flags')).toEqual({
      isContentsLoading: false,
      isFirstLoading: false,
      isFirstLoaded: true,
    });
    expect(contentNames()).toEqual(['metadata.json', 'Trained models']);

    const releaseAgain = holdRequests();
    act(() => void refresh());
    await passTime(0);
    expect(shown('contents-flags')).toEqual({
      isContentsLoading: true,
      isFirstLoading: false,
      isFirstLoaded: true,
    });
    releaseAgain();
    await passTime(0);
    expect(shown('contents-flags').isContentsLoading).toBe(false);
  });

  it('keeps the last tree when a fetch fails, ends the busy state and retries nothing', async () => {
    start();
    act(() => windows.setFocus(true));
    await passTime(0);
    const fetchesBefore = transport.requests.length;
    const tree = currentTree();

    outage = 'connection refused';
    await passTime(30_000);

    expect(shown('contents-flags').isContentsLoading).toBe(false);
    expect(currentTree()).toEqual(tree);
    expect(transport.requests.length).toBe(fetchesBefore + 1);
    await passTime(29_000);
    expect(transport.requests.length).toBe(fetchesBefore + 1);

    outage = null;
    root.proj = { 'metadata.json': marker };
    await passTime(1000);
    expect(contentNames()).toEqual(['metadata.json']);
  });

  it('fails the whole fetch when one request of the tree fails', async () => {
    start();
    await passTime(0);
    const tree = currentTree();
    const respond = contentsResponder(root);
    served.install(
      fakeTransport((request) => {
        if (request.url.includes('run1/metadata.json')) throw new Error('reset by peer');
        return respond(request);
      }),
    );

    await act(() => refresh());

    expect(shown('contents-flags').isContentsLoading).toBe(false);
    expect(currentTree()).toEqual(tree);
  });

  it('gives empty contents, not a failure, when there was never a tree', async () => {
    outage = 'connection refused';
    start();
    await passTime(0);

    expect(shown('contents-flags')).toEqual({
      isContentsLoading: false,
      isFirstLoading: false,
      isFirstLoaded: true,
    });
    expect(currentTree()).toEqual([]);
  });

  it('gives empty contents when the project path names a file', async () => {
    root['notes.json'] = '{}';
    await saveSettings({ projectPath: 'notes.json' });
    start();
    await passTime(0);

    expect(currentTree()).toEqual([]);
    expect(shown('contents-flags').isFirstLoaded).toBe(true);
  });

  it('shows empty contents for another project until its first fetch ends', async () => {
    start();
    await passTime(0);
    expect(contentNames()).toEqual(['metadata.json', 'Trained models']);

    const release = holdRequests();
    await saveSettings({ projectPath: 'other' });
    expect(currentTree()).toEqual([]);
    expect(shown('contents-flags').isFirstLoading).toBe(true);

    release();
    await passTime(0);
    expect(treeFetches('other')).toBe(1);
    expect(contentNames()).toEqual(['metadata.json', 'Trained models']);
  });

  it.each<[string, Partial<Settings>]>([
    ['no project path', { projectPath: null }],
    ['the empty project path', { projectPath: '' }],
    ['no port', { jupyterPort: '' }],
    ['no server', { jupyterIp: null }],
  ])('fetches nothing with %s', async (_, settings) => {
    await saveSettings(settings);
    start();
    act(() => windows.setFocus(true));
    await passTime(60_000);

    expect(transport.requests).toEqual([]);
    expect(currentTree()).toEqual([]);
  });

  it('rebuilds the selected model from every new tree; an empty selection stays empty', async () => {
    start();
    act(() => windows.setFocus(true));
    await passTime(0);
    expect(selectedModelInfo()).toEqual({});

    await passTime(30_000);
    expect(selectedModelInfo()).toEqual({});

    act(() => useContentsStore.getState().setSelectedPath('proj/Trained models/run1'));
    expect(selectedStatus()).toBe('in_progress');
    (root.proj as FakeTree)['Trained models'] = trainedModels({ run1: record('completed') });
    await passTime(30_000);
    expect(selectedStatus()).toBe('completed');
  });
});

describe('one-shot selection after a task', () => {
  it('selects the new model at once, once, and opens its results', async () => {
    start();
    act(() => windows.setFocus(true));
    await passTime(0);

    (root.proj as FakeTree)['Trained models'] = trainedModels({
      run1: record('completed'),
      run2: record('in_progress'),
    });
    // A task window sends the selection 500 ms after the refresh request.
    await act(() => emitEvent('refresh-contents'));
    await passTime(500);
    await act(() =>
      emitEvent('change-selected-model', { path: 'proj/Trained models/run2', task: 'train' }),
    );
    await passTime(0);
    expect(selectedModelInfo().modelInfo?.paths.display_path).toBe('proj/Trained models/run2');
    expect(opened).toEqual(['train']);

    act(() => useContentsStore.getState().setSelectedPath('proj/Trained models/run1'));
    await passTime(60_000);
    expect(selectedModelInfo().modelInfo?.paths.display_path).toBe('proj/Trained models/run1');
    expect(opened).toEqual(['train']);
  });

  it('reads the tree again for a model it does not hold yet, without waiting for the next poll', async () => {
    start();
    act(() => windows.setFocus(true));
    await passTime(0);
    const before = treeFetches();

    // The refresh request was missed: only the selection request says there is a new model.
    (root.proj as FakeTree)['Trained models'] = trainedModels({
      run1: record('completed'),
      run2: record('in_progress'),
    });
    await act(() =>
      emitEvent('change-selected-model', { path: 'proj/Trained models/run2', task: 'train' }),
    );
    await passTime(100);
    expect(treeFetches()).toBeGreaterThan(before);
    expect(selectedModelInfo().modelInfo?.paths.display_path).toBe('proj/Trained models/run2');
    expect(opened).toEqual(['train']);
  });

  it('ignores a selection request of the wrong shape', async () => {
    start();
    await passTime(0);

    await act(() => emitEvent('change-selected-model', 'proj/Trained models/run1'));
    await act(() => refresh());

    expect(selectedModelInfo()).toEqual({});
    expect(opened).toEqual([]);
  });
});

describe('project list', () => {
  it('lists the marked folders and keeps a saved project that is still there', async () => {
    start(true);
    await passTime(0);

    expect(shown('project-list')).toEqual({ projectList: ['proj', 'other'], isFirstLoaded: true });
    expect(projectPath()).toBe('proj');
  });

  it('chooses the first project when none is saved', async () => {
    await saveSettings({ projectPath: '' });
    start(true);
    await passTime(0);

    expect(projectPath()).toBe('proj');
    expect(treeFetches()).toBe(1);
  });

  it('removes the saved project when the server has none, and it stays removed', async () => {
    root = {};
    start(true);
    await passTime(0);
    expect(shown('project-list').projectList).toBeNull();
    expect(projectPath()).toBeNull();

    act(() => windows.setFocus(true));
    await passTime(60_000);
    expect(projectPath()).toBeNull();
    expect(currentTree()).toEqual([]);
  });

  it('removes a vanished project, then chooses the first one when the list changes', async () => {
    start(true);
    await passTime(0);
    act(() => useContentsStore.getState().setSelectedPath('proj/Trained models/run1'));

    delete root.proj;
    await act(() => refresh());
    expect(projectPath()).toBeNull();
    expect(selectedModelInfo()).toEqual({});

    await act(() => refresh());
    expect(projectPath()).toBeNull();

    root.fresh = { 'metadata.json': marker };
    await act(() => refresh());
    expect(projectPath()).toBe('other');
  });

  it('keeps the saved project while the server cannot be listed', async () => {
    outage = 'connection refused';
    start(true);
    await passTime(0);
    expect(shown('project-list')).toEqual({ projectList: undefined, isFirstLoaded: true });
    expect(projectPath()).toBe('proj');

    outage = null;
    await act(() => refresh());
    expect(shown('project-list').projectList).toEqual(['proj', 'other']);
    expect(projectPath()).toBe('proj');
  });

  it('is fetched again on every refresh, never by itself', async () => {
    start(true);
    act(() => windows.setFocus(true));
    await passTime(0);
    const listed = listFetches();

    await passTime(90_000);
    expect(listFetches()).toBe(listed);

    await act(() => refresh());
    expect(listFetches()).toBe(listed + 1);
  });
});

describe('refresh with reset', () => {
  it('keeps nothing of the previous server after a change of server', async () => {
    start(true);
    await passTime(0);
    expect(contentNames()).toEqual(['metadata.json', 'Trained models']);

    const newServer = { jupyterIp: 'http://other.example', jupyterPort: '9999' };
    root = { lab: { 'metadata.json': marker, 'Trained models': {} } };
    await saveSettings({ ...newServer, projectPath: '' });
    const refreshing = act(() => refresh(true));
    await passTime(1000);
    await refreshing;
    await passTime(0);

    const cached = queryClient
      .getQueryCache()
      .getAll()
      .filter((query) => query.state.data !== undefined)
      .map((query) => query.queryKey[1]);
    expect(new Set(cached)).toEqual(new Set(['http://other.example:9999']));
    expect(projectPath()).toBe('lab');
    expect(contentNames()).toEqual(['metadata.json', 'Trained models']);
    expect(
      transport.requests.every(
        (request) =>
          request.url.startsWith('http://gpu.example:8888') ||
          request.url.startsWith('http://other.example:9999'),
      ),
    ).toBe(true);
  });
});
