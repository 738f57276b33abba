import { describe, expect, it } from 'vitest';
import { fakeTransport, jsonResponse } from '../../bridge/testing/fakeTransport';
import { existingFolders, nextFreeName, RunRefusal } from './outputFolders';

describe('nextFreeName', () => {
  it.each([
    ['a free name', [], 'Re_m1'],
    ['a taken name', ['Re_m1'], 'Re_m1_2'],
    ['a gap after taken names', ['Re_m1', 'Re_m1_2', 'Re_m1_4'], 'Re_m1_3'],
    ['only a numbered name taken', ['Re_m1_2'], 'Re_m1'],
  ])('gives %s', (_, taken, expected) => {
    expect(nextFreeName('Re_m1', new Set(taken))).toBe(expected);
  });
});

describe('existingFolders', () => {
  const connection = (status: (path: string) => number) => ({
    serverUrl: 'http://gpu:8888',
    transport: fakeTransport((request) => {
      const path = decodeURIComponent(new URL(request.url).pathname.replace('/api/contents/', ''));
      const code = status(path);
      return jsonResponse(code, code === 200 ? { name: path, path, type: 'directory' } : {});
    }),
  });

  it('names the folders the server has, in the order asked', async () => {
    const has = new Set(['p/b', 'p/d']);
    await expect(
      existingFolders(
        connection((path) => (has.has(path) ? 200 : 404)),
        ['p/a', 'p/b', 'p/c', 'p/d'],
      ),
    ).resolves.toEqual(['p/b', 'p/d']);
  });

  it('refuses the Run when the server cannot tell', async () => {
    const failing = existingFolders(
      connection(() => 500),
      ['p/a'],
    );
    await expect(failing).rejects.toBeInstanceOf(RunRefusal);
    await expect(failing).rejects.toThrow(/could not be checked, so nothing was run/);
  });
});
