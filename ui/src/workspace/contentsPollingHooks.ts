// The screens' side of contents polling: the two queries and what the views derive from them, the
// focus rule of the main window and its reactions to the task windows' events.

import { type QueryState, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { host, useHostEvent } from '../bridge/host';
import {
  CHANGE_SELECTED_MODEL,
  type ChangeSelectedModel,
  readChangeSelectedModel,
  REFRESH_CONTENTS,
} from '../shared/windowEvents';
import { hasProject, hasServer } from './connection';
import type { ContentsEntry } from './contentsEntry';
import { useContentsStore } from './contentsModel';
import {
  contentsQueryKey,
  fetchProjectList,
  fetchProjectTree,
  planProjectCheck,
  pollInterval,
  projectContentsKey,
  projectListKey,
  refreshAllContents,
  type RefreshEffects,
  type RefreshStart,
  type TreeFetchMemory,
  withFullFetchRequested,
} from './contentsPolling';
import { useServerConnection } from './connectionContext';
import { latestFailure } from './connectionState';
import { readOnArrival } from './fileJson';
import {
  indexProject,
  modelPathIn,
  type ProjectIndex,
  type SelectedModel,
  selectedModelIn,
} from './projectIndex';
import { useSettingsStore } from './settingsStore';
import { createSnapshotTreeFetcher } from './snapshot/snapshotTreeFetcher';
import { useTaskNotifications } from './taskNotificationHooks';
import { useTreeReading } from './treeReadingContext';
import type { TaskType } from '../shared/vocabulary';
import { logFailure } from '../bridge/errors';

export interface ProjectContentsFlags {
  /** A fetch is in flight, the first or a repeated one. */
  isContentsLoading: boolean;
  /** Nothing fetched yet for the current project and the first fetch is in flight. */
  isFirstLoading: boolean;
  /** At least one fetch has ended, with data or with a failure. */
  isFirstLoaded: boolean;
}

export interface ProjectListState {
  /** The project names; null when the server's root is empty; undefined before any answer. */
  projectList: string[] | null | undefined;
  isFirstLoaded: boolean;
}

const refreshEffects: RefreshEffects = {
  reloadSettings: () => useSettingsStore.getState().initializeStore(),
  requestFullFetch: () => useContentsStore.getState().updateTreeFetch(withFullFetchRequested),
};

/** The window's refresh operation, bound to its query cache. */
export function useRefreshAllContents(): (
  withResetConfig?: boolean,
  start?: RefreshStart,
) => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback(
    (withResetConfig = false, start: RefreshStart = 'restart') =>
      refreshAllContents(queryClient, refreshEffects, withResetConfig, start),
    [queryClient],
  );
}

/**
 * The refresh behind the user's own Refresh button: the page waits for it under the blocking
 * overlay, while timer, focus and task-window refreshes run without covering the page.
 */
export function useUserRefresh(): () => Promise<void> {
  const refresh = useRefreshAllContents();
  return useCallback(async () => {
    const { changeUserRefreshes } = useContentsStore.getState();
    changeUserRefreshes(1);
    try {
      await refresh();
    } finally {
      changeUserRefreshes(-1);
    }
  }, [refresh]);
}

const treeFetchMemory: TreeFetchMemory = {
  read: () => useContentsStore.getState().treeFetch,
  update: (update) => useContentsStore.getState().updateTreeFetch(update),
};

/** The window's own way to read its project: the snapshot, with REST behind it. */
function useTreeFetcher() {
  const [fetcher] = useState(createSnapshotTreeFetcher);
  useEffect(() => fetcher.dispose, [fetcher]);
  return fetcher.fetchTree;
}

function useProjectContentsQuery(polling: boolean) {
  const fetchTree = useTreeFetcher();
  const config = useSettingsStore((state) => state.config);
  const connection = useServerConnection();
  const isInterval = useContentsStore((state) => state.isInterval);
  const isLiveFollowing = useContentsStore((state) => state.isLiveFollowing);
  const queryClient = useQueryClient();
  const reading = useTreeReading();
  const projectPath = config?.projectPath ?? '';
  const queryKey = projectContentsKey(connection.serverUrl, projectPath);
  // Stable for the reading, so the query derives the index once per answer.
  const select = useCallback(
    (tree: ContentsEntry[] | null) => indexProject(tree, reading),
    [reading],
  );
  return useQuery({
    queryKey,
    // A refresh that supersedes this fetch (focus, "refresh-contents", the user's Refresh) or a
    // project switch aborts it, and with it its requests still in flight. Polls re-read only the
    // result files whose listing changed; a refresh that restarts and a new project read all.
    queryFn: ({ signal }) =>
      fetchProjectTree({
        fetchTree,
        memory: treeFetchMemory,
        connection,
        projectPath,
        previous: queryClient.getQueryData<ContentsEntry[] | null>(queryKey),
        onFileRead: (file) => readOnArrival(file, reading),
        signal,
      }),
    select,
    enabled: hasProject(config),
    // Polling belongs to the main window's focus, and the page being hidden pauses it as well;
    // but a window that follows a running model keeps it going, wherever the focus is.
    refetchInterval: polling ? pollInterval(isInterval, isLiveFollowing) : false,
    refetchIntervalInBackground: isLiveFollowing,
    refetchOnReconnect: false,
  });
}

function contentsFlags(query: ReturnType<typeof useProjectContentsQuery>): ProjectContentsFlags {
  return {
    isContentsLoading: query.isFetching,
    isFirstLoading: query.isLoading,
    isFirstLoaded: query.isFetched,
  };
}

function useIndexOf(query: ReturnType<typeof useProjectContentsQuery>): ProjectIndex {
  const reading = useTreeReading();
  const empty = useMemo(() => indexProject(null, reading), [reading]);
  return query.data ?? empty;
}

/**
 * Observes the current project's tree and, while mounted, polls it, drops the selection of a model
 * that left the project and posts a desktop notification for every task the new tree shows
 * finished. One per window (the main frame); other screens read the tree with `useProjectIndex`
 * and the flags with `useProjectContentsFlags`.
 */
export function useProjectContents(): ProjectContentsFlags {
  const query = useProjectContentsQuery(true);
  const index = useIndexOf(query);
  const connection = useServerConnection();
  const projectPath = useSettingsStore((state) => state.config?.projectPath ?? '');
  const scope = JSON.stringify([connection.serverUrl, projectPath]);
  useTaskNotifications(query.data, query.dataUpdatedAt, scope);

  useEffect(() => {
    const { selectedPath, setSelectedPath } = useContentsStore.getState();
    if (modelPathIn(index, selectedPath) !== selectedPath) setSelectedPath(null);
  }, [index]);

  return contentsFlags(query);
}

/** The current project's tree and what is derived from it, as the query cache holds it. */
export function useProjectIndex(): ProjectIndex {
  return useIndexOf(useProjectContentsQuery(false));
}

/** The selected model: its display path (null for none) and its record. */
export function useSelectedModel(): SelectedModel {
  const index = useProjectIndex();
  const stored = useContentsStore((state) => state.selectedPath);
  return useMemo(() => selectedModelIn(index, stored), [index, stored]);
}

/**
 * Reads the current project's tree from the query cache when called, for handlers that act on
 * what the tree holds at that moment rather than at the last render.
 */
export function useCurrentProject(): () => ProjectIndex {
  const queryClient = useQueryClient();
  const { serverUrl } = useServerConnection();
  const reading = useTreeReading();
  return useCallback(() => {
    const projectPath = useSettingsStore.getState().config?.projectPath ?? '';
    const key = projectContentsKey(serverUrl, projectPath);
    return indexProject(queryClient.getQueryData<ContentsEntry[] | null>(key), reading);
  }, [queryClient, serverUrl, reading]);
}

/** Selects the model at `displayPath` when the current tree holds it, and nothing otherwise. */
export function useModelSelection(): (displayPath: string) => void {
  const currentProject = useCurrentProject();
  return useCallback(
    (displayPath: string) => {
      const path = modelPathIn(currentProject(), displayPath);
      useContentsStore.getState().setSelectedPath(path);
    },
    [currentProject],
  );
}

/** The flags of the project tree's query, for a screen shown inside the main frame. */
export function useProjectContentsFlags(): ProjectContentsFlags {
  return contentsFlags(useProjectContentsQuery(false));
}

function useProjectListQuery() {
  const config = useSettingsStore((state) => state.config);
  const connection = useServerConnection();
  return useQuery({
    queryKey: projectListKey(connection.serverUrl),
    queryFn: ({ signal }) => fetchProjectList(connection, signal),
    enabled: hasServer(config),
    refetchOnReconnect: false,
  });
}

/** Applies the project check for a list that was fetched successfully. */
export async function applyProjectCheck(list: readonly string[] | null): Promise<void> {
  const settings = useSettingsStore.getState();
  const check = planProjectCheck(list, settings.config?.projectPath);
  if (check.action === 'remove') {
    await settings.deleteConfigFields(['projectPath']);
    useContentsStore.getState().setSelectedPath(null);
  } else if (check.action === 'choose') {
    await settings.saveConfigInfo({ projectPath: check.projectPath });
  }
}

/**
 * Observes the list of projects on the server and, while mounted, keeps the saved project path
 * consistent with it. A list that could not be fetched says nothing about which projects exist,
 * so it leaves the saved project alone; the next successful listing is checked instead. One per
 * window (the model tree, mounted whenever the tree is shown); other screens
 * read the list with `useProjectListState`.
 */
export function useProjectList(): ProjectListState {
  const { data, isFetched } = useProjectListQuery();

  useEffect(() => {
    if (!isFetched || data === undefined) return;
    applyProjectCheck(data).catch(logFailure('Keeping the saved project in step failed'));
  }, [data, isFetched]);

  return { projectList: data, isFirstLoaded: isFetched };
}

/** The project list as last fetched, for a screen shown beside the model tree. */
export function useProjectListState(): ProjectListState {
  const { data, isFetched } = useProjectListQuery();
  return { projectList: data, isFirstLoaded: isFetched };
}

/**
 * The main window's focus rule: polling only while it has the focus, and a refresh whenever it
 * gains it, so that a window left in the background causes no traffic.
 */
export function useFocusPolling(): void {
  const refresh = useRefreshAllContents();
  useEffect(
    () =>
      host().window.onFocusChanged((focused) => {
        useContentsStore.getState().setIsInterval(focused);
        if (focused) refresh(false, 'join').catch(logFailure('Refreshing the contents failed'));
      }),
    [refresh],
  );
}

/**
 * The main window's answers to task windows: a refresh on "refresh-contents", and the selection of
 * the new model on "change-selected-model". `openResult` opens the finished task's result section.
 * The selection is made once: at once when the tree already holds the model, else when the
 * refresh that the request starts has ended (the next poll may be half a minute away); a later
 * request replaces one that has not been made yet.
 */
export function useContentsEvents(openResult: (task: TaskType | null) => void): void {
  const refresh = useRefreshAllContents();
  const query = useProjectContentsQuery(false);
  const index = useIndexOf(query);
  const pending = useRef<{ change: ChangeSelectedModel; refreshed: boolean } | null>(null);
  const [heard, setHeard] = useState(0);
  useHostEvent(REFRESH_CONTENTS, () => {
    refresh().catch(logFailure('Refreshing the contents failed'));
  });
  useHostEvent(CHANGE_SELECTED_MODEL, (payload) => {
    const change = readChangeSelectedModel(payload);
    if (change === undefined) {
      console.error(`Ignored a model selection of the wrong shape: ${JSON.stringify(payload)}`);
      return;
    }
    const request = { change, refreshed: false };
    pending.current = request;
    setHeard((count) => count + 1);
    refresh()
      .catch(logFailure('Refreshing the contents failed'))
      .finally(() => {
        request.refreshed = true;
        setHeard((count) => count + 1);
      });
  });
  useEffect(() => {
    const request = pending.current;
    if (request === null) return;
    const path = modelPathIn(index, request.change.path);
    if (path === null && !request.refreshed) return;
    pending.current = null;
    useContentsStore.getState().setSelectedPath(path);
    openResult(request.change.task);
  }, [index, heard, openResult]);
}

/**
 * The state of the contents fetch heard of last while it is a failure, null once a fetch has
 * succeeded again. Read from the query cache without observing the queries, so it never causes a
 * fetch of its own.
 */
export function useContentsFailure(): QueryState | null {
  const queryCache = useQueryClient().getQueryCache();
  const { serverUrl } = useServerConnection();
  const subscribe = useCallback(
    (onChange: () => void) => queryCache.subscribe(onChange),
    [queryCache],
  );
  const read = useCallback(
    () =>
      latestFailure(
        queryCache
          .findAll({ queryKey: [contentsQueryKey, serverUrl], type: 'active' })
          .map((query) => query.state),
      ),
    [queryCache, serverUrl],
  );
  return useSyncExternalStore(subscribe, read);
}
