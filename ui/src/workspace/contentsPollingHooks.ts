// The screens' side of contents polling: the two queries with what they push into the stores, the
// focus rule of the main window and its reactions to the task windows' events.

import { type QueryState, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import { host, useHostEvent } from '../bridge/host';
import {
  CHANGE_SELECTED_MODEL,
  readChangeSelectedModel,
  REFRESH_CONTENTS,
} from '../shared/windowEvents';
import { useContentsStore } from './contentsModel';
import {
  applyProjectCheck,
  contentsQueryKey,
  fetchProjectList,
  fetchProjectTree,
  hasProject,
  hasServer,
  pollInterval,
  projectContentsKey,
  projectListKey,
  refreshAllContents,
  type RefreshStart,
  selectModelAfterNextUpdate,
} from './contentsPolling';
import { useServerConnection } from './connectionContext';
import { latestFailure } from './connectionState';
import { useSettingsStore } from './settingsStore';
import { useTaskNotifications } from './taskNotificationHooks';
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

/** The window's refresh operation, bound to its query cache. */
export function useRefreshAllContents(): (
  withResetConfig?: boolean,
  start?: RefreshStart,
) => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback(
    (withResetConfig = false, start: RefreshStart = 'restart') =>
      refreshAllContents(queryClient, withResetConfig, start),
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

function useProjectContentsQuery(polling: boolean) {
  const config = useSettingsStore((state) => state.config);
  const connection = useServerConnection();
  const isInterval = useContentsStore((state) => state.isInterval);
  const isLiveFollowing = useContentsStore((state) => state.isLiveFollowing);
  const queryClient = useQueryClient();
  const projectPath = config?.projectPath ?? '';
  return useQuery({
    queryKey: projectContentsKey(connection.serverUrl, projectPath),
    // A refresh that supersedes this fetch (focus, "refresh-contents", the user's Refresh) or a
    // project switch aborts it, and with it its requests still in flight. Polls re-read only the
    // result files whose listing changed; a refresh that restarts and a new project read all.
    queryFn: ({ signal }) => fetchProjectTree(queryClient, connection, projectPath, signal),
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

/**
 * Observes the current project's tree and, while mounted, polls it, pushes every answer into the
 * contents store, selects the selected model again from the new tree and posts a desktop
 * notification for every task the new tree shows finished. One per window (the
 * main frame); other screens read the flags with `useProjectContentsFlags`.
 */
export function useProjectContents(): ProjectContentsFlags {
  const query = useProjectContentsQuery(true);
  const { data, isRefetching, dataUpdatedAt } = query;
  const connection = useServerConnection();
  const projectPath = useSettingsStore((state) => state.config?.projectPath ?? '');
  useTaskNotifications(data, dataUpdatedAt, JSON.stringify([connection.serverUrl, projectPath]));

  // Also pushed when a repeated fetch starts or ends, which is what runs a pending one-shot action.
  useEffect(() => {
    useContentsStore.getState().setContents(data ?? []);
  }, [data, isRefetching]);

  const contents = useContentsStore((state) => state.contents);
  useEffect(() => {
    const { selectedPath, setSelectedModelInfo } = useContentsStore.getState();
    if (selectedPath) setSelectedModelInfo(selectedPath);
  }, [contents]);

  return contentsFlags(query);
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
 */
export function useContentsEvents(openResult: (task: TaskType | null) => void): void {
  const refresh = useRefreshAllContents();
  useHostEvent(REFRESH_CONTENTS, () => {
    refresh().catch(logFailure('Refreshing the contents failed'));
  });
  useHostEvent(CHANGE_SELECTED_MODEL, (payload) => {
    const change = readChangeSelectedModel(payload);
    if (change === undefined) {
      console.error(`Ignored a model selection of the wrong shape: ${JSON.stringify(payload)}`);
      return;
    }
    selectModelAfterNextUpdate(change, openResult);
  });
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
