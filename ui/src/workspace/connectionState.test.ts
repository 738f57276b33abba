import { describe, expect, it } from 'vitest';
import { JupyterError } from './jupyterError';
import {
  describeFailure,
  describeTunnelTrouble,
  type FetchState,
  latestFailure,
} from './connectionState';

const refused = new JupyterError('GET http://gpu:1/api/contents got no answer: refused', {
  cause: new Error('Could not connect: Connection refused'),
});

function state(
  status: 'success' | 'error' | 'pending',
  dataUpdatedAt: number,
  errorUpdatedAt: number,
  fetchStatus: FetchState['fetchStatus'] = 'idle',
): FetchState {
  return {
    status,
    dataUpdatedAt,
    errorUpdatedAt,
    fetchStatus,
    error: status === 'error' ? refused : null,
  };
}

describe('latestFailure', () => {
  const failedTree = state('error', 100, 300);
  const goodList = state('success', 200, 0);
  it.each([
    ['nothing heard yet', [], null],
    ['the only fetch failed', [failedTree], failedTree],
    ['a failure heard after a success of the other query', [goodList, failedTree], failedTree],
    ['a success heard after the failure clears it', [failedTree, state('success', 400, 0)], null],
    ['a query still waiting for its first answer', [state('pending', 0, 0)], null],
  ])('%s', (_, states, expected) => {
    expect(latestFailure(states)).toBe(expected);
  });
});

describe('describeFailure', () => {
  const at = new Date(2026, 0, 1, 10, 0, 0).getTime();
  it.each<[string, FetchState, number | false, number, string]>([
    ['a polling window, just failed', state('error', 0, at), 30_000, at, 'Trying again in 30 s.'],
    [
      'a polling window, 5.5 s later',
      state('error', 0, at),
      30_000,
      at + 5_500,
      'Trying again in 25 s.',
    ],
    [
      'a polling window whose try is due',
      state('error', 0, at),
      30_000,
      at + 30_000,
      'Trying again now…',
    ],
    [
      'a window that does not poll',
      state('error', 0, at),
      false,
      at + 5_000,
      'Tries again when this window has the focus.',
    ],
    [
      'a retry under way',
      state('error', 0, at, 'fetching'),
      30_000,
      at + 1_000,
      'Trying again now…',
    ],
  ])('tells when %s tries again', (_, failure, interval, now, next) => {
    const notice = describeFailure(failure, 'http://gpu:1/user/a', interval, false, now);
    expect(notice.server).toBe('http://gpu:1/user/a');
    expect(notice.reason).toBe('The server is not answering.');
    expect(notice.nextTry).toBe(next);
  });

  it.each<[string, unknown, boolean, string]>([
    [
      'a missing token',
      new JupyterError('no', { status: 403 }),
      false,
      'The server asks for a token',
    ],
    ['a refused token', new JupyterError('no', { status: 403 }), true, 'The token was refused'],
    [
      'a time-out',
      new JupyterError('no answer', { cause: new Error('Operation timed out') }),
      false,
      'The server is not answering.',
    ],
    // Not silence: the cause must stay visible.
    [
      'an untrusted certificate',
      new JupyterError('no answer', { cause: new Error('Unacceptable TLS certificate') }),
      false,
      'Cannot reach the server: Unacceptable TLS certificate',
    ],
    [
      'an error status',
      new JupyterError('no', { status: 500 }),
      false,
      'The server answered with status 500.',
    ],
  ])('%s says %j', (_, error, tokenSent, reason) => {
    const failure = { ...state('error', 0, at), error };
    expect(
      describeFailure(failure as FetchState, 'http://gpu:1', 30_000, tokenSent, at).reason,
    ).toBe(reason);
  });
});

describe('describeTunnelTrouble', () => {
  const at = 1_000_000;
  const down = { status: 'down' as const, destination: 'gpu', localPort: 40123 };
  it.each([
    [{ ...down, status: 'up' as const }, null, 0, null],
    [
      {
        ...down,
        problem: 'hostUnreachable' as const,
        detail: 'Connection refused',
        retryInSeconds: 8,
      },
      null,
      3000,
      { reason: /^SSH host unreachable.*\(Connection refused\)$/, nextTry: 'Trying again in 5 s.' },
    ],
    [
      { ...down, problem: 'authenticationRefused' as const, retryInSeconds: 2 },
      null,
      2500,
      { reason: /^SSH authentication refused/, nextTry: 'Trying again now…' },
    ],
    // The page's own open failed: the host has no tunnel to tell about.
    [
      { status: 'none' as const, destination: '', localPort: 0 },
      { problem: 'hostKeyChanged' as const, detail: 'REMOTE HOST IDENTIFICATION HAS CHANGED' },
      0,
      { reason: /^SSH host key changed/, nextTry: 'Trying again now…' },
    ],
    [
      { ...down, status: 'connecting' as const },
      null,
      0,
      { reason: /^Connecting through SSH/, nextTry: 'Trying again now…' },
    ],
  ])('%j (open failure %j, %i ms later)', (state, openFailure, elapsed, expected) => {
    const said = describeTunnelTrouble({ state, stateAt: at, openFailure }, at + elapsed);
    if (expected === null) {
      expect(said).toBeNull();
      return;
    }
    expect(said?.reason).toMatch(expected.reason);
    expect(said?.nextTry).toBe(expected.nextTry);
  });
});
