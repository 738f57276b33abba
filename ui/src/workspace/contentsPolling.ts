// Nothing on the server says when a task script changes the project folder, so the main window
// fetches it again: on a timer while it has the focus, and whenever something asks for a refresh.

import type { QueryClient } from '@tanstack/react-query';
import type { ChangeSelectedModel } from '../shared/windowEvents';
import { useContentsStore } from './contentsModel';
import type { ServerConnection } from './connection';
import { type ContentsEntry, getContents, getProjectTree } from './jupyterClient';
import { type Settings, useSettingsStore } from './settingsStore';
import { METADATA_FILE, type TaskType } from '../shared/vocabulary';

export const POLL_INTERVAL_MS = 30_000;
/**
 * While another window follows a running model's results (live curves), so that they grow a few
 * epochs at a time; one project fetch every five seconds, only for as long as that lasts.
 */
export const LIVE_POLL_INTERVAL_MS = 5_000;

/** How often the project is fetched again: live, on the focus rule, or not at all. */
export function pollInterval(isInterval: boolean, isLiveFollowing: boolean): number | false {
  if (isLiveFollowing) return LIVE_POLL_INTERVAL_MS;
  return isInterval ? POLL_INTERVAL_MS : false;
}

/** Every query of this module starts with this word, so a refresh reaches all of them. */
export const contentsQueryKey = 'contents';

// The two kinds are told apart by their own word rather than by the project name alone, so a
// project folder called "root" cannot share a cache entry with the project list. The server
// address keeps one server's answers from ever standing in for another's.
export function projectContentsKey(serverUrl: string, projectPath: string) {
  return [contentsQueryKey, serverUrl, 'project', projectPath] as const;
}

export function projectListKey(serverUrl: string) {
  return [contentsQueryKey, serverUrl, 'root'] as const;
}

type ServerFields = Pick<Settings, 'jupyterIp' | 'jupyterPort' | 'projectPath'>;

export function hasServer(config: Partial<ServerFields> | null): boolean {
  return Boolean(config?.jupyterIp && config.jupyterPort);
}

export function hasProject(config: Partial<ServerFields> | null): boolean {
  return hasServer(config) && Boolean(config?.projectPath);
}

/**
 * The names of the server's root folders that hold a project marker, in listing order; null when
 * the root folder is empty. A folder whose marker cannot be read is simply not a project.
 * Aborting `signal` cancels the reads.
 */
export async function fetchProjectList(
  connection: ServerConnection,
  signal?: AbortSignal,
): Promise<string[] | null> {
  const root = await getContents({ connection, signal });
  if (!Array.isArray(root.content) || root.content.length === 0) return null;
  const folders = root.content.filter((child) => child.type === 'directory');
  const markers = await Promise.allSettled(
    folders.map((folder) =>
      getContents({ connection, path: `${folder.path}/${METADATA_FILE}`, signal }),
    ),
  );
  signal?.throwIfAborted();
  return markers.flatMap((marker) =>
    marker.status === 'fulfilled' ? [marker.value.path.split('/')[0]] : [],
  );
}

export type ProjectCheck =
  { action: 'keep' } | { action: 'remove' } | { action: 'choose'; projectPath: string };

/**
 * What a fetched project list means for the saved project. A vanished project is removed but not
 * replaced in the same step: the first project is chosen on a later list, so the user is not
 * switched silently from one project to another.
 */
export function planProjectCheck(
  list: readonly string[] | null,
  projectPath: string | null | undefined,
): ProjectCheck {
  if (list === null || list.length === 0) return { action: 'remove' };
  if (projectPath) return list.includes(projectPath) ? { action: 'keep' } : { action: 'remove' };
  return { action: 'choose', projectPath: list[0] };
}

/** Applies the project check for a list that was fetched successfully. */
export async function applyProjectCheck(list: readonly string[] | null): Promise<void> {
  const settings = useSettingsStore.getState();
  const check = planProjectCheck(list, settings.config?.projectPath);
  if (check.action === 'remove') {
    await settings.deleteConfigFields(['projectPath']);
    useContentsStore.getState().resetSelectedModelInfo();
  } else if (check.action === 'choose') {
    await settings.saveConfigInfo({ projectPath: check.projectPath });
  }
}

/**
 * A fetch of the project tree reads every file again at least this often; the others read only
 * the files whose listing changed. A file rewritten with the same size within the server's time
 * resolution looks unchanged in a listing, so this bounds how long such a change can go unseen
 * (10 polls: five minutes of a focused window).
 */
export const FULL_FETCH_EVERY = 10;

/** What the fetches of one window's project tree remember between them. */
export interface TreeFetchState {
  /** The server and project of the last successful fetch. */
  scope: string | null;
  /** Successful fetches since the last full one. */
  sinceFull: number;
  /** Full fetches asked for, and how many of those a successful full fetch has served. */
  requested: number;
  served: number;
}

export function initialTreeFetchState(): TreeFetchState {
  return { scope: null, sinceFull: 0, requested: 0, served: 0 };
}

/**
 * Whether the next fetch reads every file: after a request for one (the user's Refresh, a task
 * window's "refresh-contents"), for a new server or project, without an earlier tree to compare
 * with, and as the periodic safety net.
 */
export function needsFullFetch(
  state: TreeFetchState,
  scope: string,
  hasPrevious: boolean,
): boolean {
  return (
    !hasPrevious ||
    state.scope !== scope ||
    state.requested > state.served ||
    state.sinceFull + 1 >= FULL_FETCH_EVERY
  );
}

/** The state after a successful fetch that was full or not, planned when `requested` stood so. */
export function afterTreeFetch(
  state: TreeFetchState,
  scope: string,
  full: boolean,
  requested: number,
): TreeFetchState {
  return full
    ? { scope, sinceFull: 0, requested: state.requested, served: Math.max(state.served, requested) }
    : { ...state, scope, sinceFull: state.sinceFull + 1 };
}

const treeFetchStates = new WeakMap<QueryClient, TreeFetchState>();

function treeFetchState(queryClient: QueryClient): TreeFetchState {
  return treeFetchStates.get(queryClient) ?? initialTreeFetchState();
}

/** Makes the next fetch of the project tree a full one. */
export function requestFullFetch(queryClient: QueryClient): void {
  const state = treeFetchState(queryClient);
  treeFetchStates.set(queryClient, { ...state, requested: state.requested + 1 });
}

/**
 * The project tree, read in full or, against the tree last fetched for the same key, re-reading
 * only the files whose listing changed; either way the same tree comes out.
 */
export async function fetchProjectTree(
  queryClient: QueryClient,
  connection: ServerConnection,
  projectPath: string,
  signal?: AbortSignal,
): Promise<ContentsEntry[] | null> {
  const key = projectContentsKey(connection.serverUrl, projectPath);
  const scope = JSON.stringify(key);
  const previous = queryClient.getQueryData<ContentsEntry[] | null>(key);
  const planned = treeFetchState(queryClient);
  const full = needsFullFetch(planned, scope, Array.isArray(previous));
  const tree = await getProjectTree({
    connection,
    path: projectPath,
    previous: full ? undefined : previous,
    signal,
  });
  const now = treeFetchState(queryClient);
  treeFetchStates.set(queryClient, afterTreeFetch(now, scope, full, planned.requested));
  return tree;
}

/**
 * How a refresh meets a fetch already in flight: `restart` cancels a repeated fetch and starts
 * again (the caller knows the server changed since it began: a finished task, a deletion, the
 * user's Refresh); `join` waits for it (the caller only wants fresh answers, as on a focus change),
 * so that against a slow server frequent triggers cannot keep a fetch from ever finishing.
 */
export type RefreshStart = 'restart' | 'join';

/**
 * The one refresh operation of a window. With `withResetConfig` the settings are loaded again and
 * every cached answer is dropped, so nothing of a previous server or account survives; otherwise
 * every query is marked stale and the observed ones are fetched again (a first fetch in flight is
 * always joined). Resolves when those fetches have ended, failed or not.
 */
export async function refreshAllContents(
  queryClient: QueryClient,
  withResetConfig = false,
  start: RefreshStart = 'restart',
): Promise<void> {
  if (withResetConfig) {
    await useSettingsStore.getState().initializeStore();
    await queryClient.resetQueries();
    return;
  }
  // A refresh that restarts is one whose caller knows the server changed; a focus change is not.
  if (start === 'restart') requestFullFetch(queryClient);
  await queryClient.invalidateQueries(undefined, { cancelRefetch: start === 'restart' });
}

/**
 * Stores the selection of a model that a task window has just created. The model is only in the
 * tree after the next listing, so the selection waits for the next contents update and runs once;
 * a later request replaces one that has not run yet.
 */
export function selectModelAfterNextUpdate(
  change: ChangeSelectedModel,
  openResult: (task: TaskType | null) => void,
): void {
  useContentsStore.getState().setRefreshCallback(() => {
    useContentsStore.getState().setSelectedModelInfo(change.path);
    openResult(change.task);
  });
}
