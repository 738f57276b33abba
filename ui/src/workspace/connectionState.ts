// Whether the last word from the server was a failure, read from the contents fetches as they
// stand in the window's query cache; what the main window's connection notice says about it.

import type { QueryState } from '@tanstack/react-query';
import type { SshProblem, TunnelState } from '../bridge/hostApi';
import { connectionFailureText, givesNoAnswer } from './connectionFailure';
import { sshProblemText } from './sshServers';

/** The contents fetches' state that decides the notice: the query that was last heard of. */
export type FetchState = Pick<
  QueryState,
  'status' | 'fetchStatus' | 'error' | 'errorUpdatedAt' | 'dataUpdatedAt'
>;

const lastHeard = (state: FetchState) => Math.max(state.dataUpdatedAt, state.errorUpdatedAt);

/**
 * The state of the fetch heard of last, when it failed; null when it succeeded or nothing was
 * heard yet. So a good fetch of either query clears an older failure of the other, and the
 * notice stays one whatever the number of failures.
 */
export function latestFailure<T extends FetchState>(states: readonly T[]): T | null {
  let latest: T | null = null;
  for (const state of states) {
    if (latest === null || lastHeard(state) > lastHeard(latest)) latest = state;
  }
  return latest !== null && latest.status === 'error' && latest.error !== null ? latest : null;
}

export interface ConnectionNotice {
  /** Which server: its address, which never holds the token. */
  server: string;
  /** Why: unreachable, refused, a token problem, or the server's error status. */
  reason: string;
  /** When the next try comes. */
  nextTry: string;
}

/** The notice's words for a server that gives no answer at all. */
export const NOT_ANSWERING = 'The server is not answering.';

/**
 * What the notice says about `failure` at `now`. `interval` is the poll interval in force (false
 * while the window does not poll); `tokenSent` tells a missing token from a refused one.
 */
export function describeFailure(
  failure: FetchState,
  serverUrl: string,
  interval: number | false,
  tokenSent: boolean,
  now: number,
): ConnectionNotice {
  let nextTry: string;
  const dueIn = interval === false ? 0 : failure.errorUpdatedAt + interval - now;
  if (failure.fetchStatus === 'fetching') nextTry = 'Trying again now…';
  else if (interval === false) nextTry = 'Tries again when this window has the focus.';
  else if (dueIn <= 0) nextTry = 'Trying again now…';
  else nextTry = `Trying again in ${Math.ceil(dueIn / 1000)} s.`;
  return {
    server: serverUrl,
    reason: givesNoAnswer(failure.error)
      ? NOT_ANSWERING
      : connectionFailureText(failure.error, tokenSent),
    nextTry,
  };
}

/** What the notice says while the tunnel to a server behind SSH is not up. */
export interface TunnelTrouble {
  state: TunnelState;
  /** When `state` arrived (ms). */
  stateAt: number;
  /** Why the page's own last open failed, when it did. */
  openFailure: { problem: SshProblem; detail: string } | null;
}

/**
 * The reason and next try for a server behind SSH whose tunnel is not up, or null while it is up
 * (the fetches' own failure then tells). The host's count-down runs from when its word arrived.
 */
export function describeTunnelTrouble(
  trouble: TunnelTrouble,
  now: number,
): Pick<ConnectionNotice, 'reason' | 'nextTry'> | null {
  const { state, stateAt, openFailure } = trouble;
  if (state.status === 'up') return null;
  const problem = state.problem ?? openFailure?.problem;
  const detail = state.problem !== undefined ? (state.detail ?? '') : (openFailure?.detail ?? '');
  const reason =
    problem !== undefined
      ? sshProblemText(problem, detail)
      : state.status === 'connecting'
        ? 'Connecting through SSH…'
        : 'The SSH tunnel is not open.';
  if (state.retryInSeconds === undefined) return { reason, nextTry: 'Trying again now…' };
  const left = Math.ceil(state.retryInSeconds - (now - stateAt) / 1000);
  return { reason, nextTry: left > 0 ? `Trying again in ${left} s.` : 'Trying again now…' };
}
