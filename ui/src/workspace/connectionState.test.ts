import { describe, expect, it } from 'vitest';
import { JupyterError } from './jupyterError';
import { describeFailure, type FetchState, latestFailure } from './connectionState';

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
  it.each<[string, FetchState, number | false, RegExp]>([
    ['a polling window', state('error', 0, at), 30_000, /^Tries again at .*10:00:30/],
    ['a window that does not poll', state('error', 0, at), false, /when this window has the focus/],
    ['a retry under way', state('error', 0, at, 'fetching'), 30_000, /^Trying again now/],
  ])('tells when %s tries again', (_, failure, interval, next) => {
    const notice = describeFailure(failure, 'http://gpu:1/user/a', interval, false);
    expect(notice.server).toBe('http://gpu:1/user/a');
    expect(notice.reason).toBe(
      'The connection was refused: nothing listens at this address and port.',
    );
    expect(notice.nextTry).toMatch(next);
  });

  it.each([
    [false, 'The server asks for a token'],
    [true, 'The token was refused'],
  ])('a refusal with a token sent %s says %j', (tokenSent, reason) => {
    const failure = { ...state('error', 0, at), error: new JupyterError('no', { status: 403 }) };
    expect(describeFailure(failure, 'http://gpu:1', 30_000, tokenSent).reason).toBe(reason);
  });
});
