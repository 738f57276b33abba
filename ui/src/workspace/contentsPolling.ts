// Nothing on the server says when a task script changes the project folder, so the main window
// fetches it again: on a timer while it has the focus, and whenever something asks for a refresh.

// Everything here is a decision or a fetch: the stores are read where the hooks run
// (contentsPollingHooks.ts) and what they hold is passed in.

import type { QueryClient } from '@tanstack/react-query';
import type { ServerConnection } from './connection';
import { type ContentsEntry, getContents, getProjectTree, isEntryRefusal } from './jupyterClient';
import { METADATA_FILE } from '../shared/vocabulary';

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

/**
 * The names of the server's root folders that hold a project marker, in listing order; null when
 * the root folder is empty. A folder without a marker, or whose marker the server refuses to read
 * (see `isEntryRefusal`), is not a project. Any other failure of a marker's read fails the list:
 * a server that stops between the listing and the reads must not make the saved project look
 * deleted. Aborting `signal` cancels the reads.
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
  return markers.flatMap((marker) => {
    if (marker.status === 'fulfilled') return [marker.value.path.split('/')[0]];
    if (isEntryRefusal(marker.reason)) return [];
    throw marker.reason;
  });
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

/** The state after a full fetch was asked for. */
export function withFullFetchRequested(state: TreeFetchState): TreeFetchState {
  return { ...state, requested: state.requested + 1 };
}

/** Where a window keeps its `TreeFetchState`: read when a fetch is planned and when it ends. */
export interface TreeFetchMemory {
  read: () => TreeFetchState;
  update: (update: (state: TreeFetchState) => TreeFetchState) => void;
}

/** One fetch of a project tree: in full, or against `previous` re-reading only changed files. */
export interface TreeRequest {
  connection: ServerConnection;
  projectPath: string;
  /** The tree to compare with; undefined for a full fetch. */
  previous: readonly ContentsEntry[] | undefined;
  /** Called with each result file as it arrives. */
  onFileRead?: (file: ContentsEntry) => void;
  signal?: AbortSignal;
}

/**
 * How the project tree is read from the server. Every way must give the same tree for the same
 * project; the project query neither knows nor cares which one ran.
 */
export type TreeFetcher = (request: TreeRequest) => Promise<ContentsEntry[] | null>;

/** The reference way: the contents interface, one request per folder and result file. */
export const restTreeFetcher: TreeFetcher = ({ connection, projectPath, ...request }) =>
  getProjectTree({ connection, path: projectPath, ...request });

/**
 * The project tree, read in full or, against `previous` (the tree last fetched for the same key),
 * re-reading only the files whose listing changed; either way the same tree comes out. `memory`
 * says which, and learns what the fetch did.
 */
export async function fetchProjectTree({
  fetchTree,
  memory,
  previous,
  ...request
}: Omit<TreeRequest, 'previous'> & {
  fetchTree: TreeFetcher;
  memory: TreeFetchMemory;
  previous: readonly ContentsEntry[] | null | undefined;
}): Promise<ContentsEntry[] | null> {
  const scope = JSON.stringify(
    projectContentsKey(request.connection.serverUrl, request.projectPath),
  );
  const planned = memory.read();
  const full = needsFullFetch(planned, scope, Array.isArray(previous));
  const tree = await fetchTree({
    ...request,
    previous: full ? undefined : (previous ?? undefined),
  });
  memory.update((now) => afterTreeFetch(now, scope, full, planned.requested));
  return tree;
}

/**
 * How a refresh meets a fetch already in flight: `restart` cancels a repeated fetch and starts
 * again (the caller knows the server changed since it began: a finished task, a deletion, the
 * user's Refresh); `join` waits for it (the caller only wants fresh answers, as on a focus change),
 * so that against a slow server frequent triggers cannot keep a fetch from ever finishing.
 */
export type RefreshStart = 'restart' | 'join';

/** What a refresh does outside the query cache. */
export interface RefreshEffects {
  /** Loads the settings again. */
  reloadSettings: () => Promise<unknown>;
  /** Makes the next fetch of the project tree a full one. */
  requestFullFetch: () => void;
}

/**
 * The one refresh operation of a window. With `withResetConfig` the settings are loaded again and
 * every cached answer is dropped, so nothing of a previous server or account survives; otherwise
 * every query is marked stale and the observed ones are fetched again (a first fetch in flight is
 * always joined). Resolves when those fetches have ended, failed or not.
 */
export async function refreshAllContents(
  queryClient: QueryClient,
  effects: RefreshEffects,
  withResetConfig = false,
  start: RefreshStart = 'restart',
): Promise<void> {
  if (withResetConfig) {
    await effects.reloadSettings();
    await queryClient.resetQueries();
    return;
  }
  // A refresh that restarts is one whose caller knows the server changed; a focus change is not.
  if (start === 'restart') effects.requestFullFetch();
  await queryClient.invalidateQueries(undefined, { cancelRefetch: start === 'restart' });
}
