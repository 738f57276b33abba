// Reading a run's output out of the terminal's text, and the checks a result passes before the app
// relies on it.

import { deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from '../contentsEntry';
import {
  inflatedResult,
  MAX_RESULT_CHARS,
  parseSnapshotResult,
  readRunOutput,
  sentTextsHeld,
  SnapshotInvalid,
  withHeldTexts,
} from './snapshotResult';

const ECHO =
  "$ python3 -I prog.py \"$JUPYTER_SERVER_ROOT\" 'p' n1 || printf '@@%s@@FAILED\\n' n1\r\n";

describe('the output of a run', () => {
  it.each([
    ['only the echo', ECHO, undefined],
    ['a marker', `${ECHO}@@n1@@NOPYTHON\r\n$ `, { kind: 'marker', word: 'NOPYTHON' }],
    ["another run's marker", `${ECHO}@@n0@@ABSENT\r\n`, undefined],
    [
      'a result cut into lines',
      `${ECHO}\r\n@@n1@@BEGIN\r\n{"a":\r\n1}\r\n@@n1@@END 7\r\n`,
      { kind: 'result', text: '{"a":1}' },
    ],
    ['a result still arriving', `${ECHO}\r\n@@n1@@BEGIN\r\n{"a":\r\n1}\r\n@@n1@@EN`, undefined],
    ['an end without its length yet', `@@n1@@BEGIN\r\n{}\r\n@@n1@@END 2`, undefined],
    [
      'a result that lost characters',
      `@@n1@@BEGIN\r\n{"a":1\r\n@@n1@@END 7\r\n`,
      { kind: 'broken', reason: 'the result lost characters (6 of 7)' },
    ],
  ])('%s', (_, output, expected) => {
    expect(readRunOutput(output, 'n1')).toEqual(expected);
  });
});

const file = (path: string, content?: string): Record<string, unknown> => ({
  name: path.split('/').pop(),
  path,
  type: 'file',
  created: '2024-01-01T00:00:00Z',
  last_modified: '2024-01-01T00:00:00Z',
  mimetype: 'application/json',
  size: content?.length ?? 2,
  writable: true,
  format: null,
  ...(content === undefined ? {} : { content }),
});
const folder = (path: string, content: unknown): Record<string, unknown> => ({
  ...file(path),
  type: 'directory',
  mimetype: null,
  size: null,
  content,
});
const result = (tree: unknown) => JSON.stringify({ format: 1, now: 5, digest: 'd', tree });

describe('a result', () => {
  it('gives a checked tree, an unchanged word or a refusal', () => {
    const tree = [folder('p/a', [file('p/a/metadata.json', '{}')])];
    expect(parseSnapshotResult(result(tree), 'p')).toEqual({
      kind: 'tree',
      now: 5,
      digest: 'd',
      tree,
    });
    expect(parseSnapshotResult('{"format":1,"now":5,"digest":"d","unchanged":true}', 'p')).toEqual({
      kind: 'unchanged',
      now: 5,
      digest: 'd',
    });
    expect(parseSnapshotResult('{"format":1,"error":"link","detail":"x leads out"}', 'p')).toEqual({
      kind: 'refused',
      reason: 'link: x leads out',
    });
  });

  it.each([
    ['no JSON', '{"format":1,'],
    ['another format', '{"format":2,"now":5,"digest":"d","tree":[]}'],
    ['no time', '{"format":1,"digest":"d","tree":[]}'],
    ['no tree', '{"format":1,"now":5,"digest":"d"}'],
    ['an entry of another project', result([file('q/metadata.json', '{}')])],
    [
      'a name that is not the last part of its path',
      result([{ ...file('p/a.json', '{}'), name: 'b.json' }]),
    ],
    ['a folder without children', result([folder('p/a', null)])],
    ['a file with a size of null', result([{ ...file('p/a.json', '{}'), size: null }])],
    ['a text that is no string', result([{ ...file('p/a.json'), content: { a: 1 } }])],
    ['a kind the interface has not', result([{ ...file('p/a.json', '{}'), type: 'link' }])],
    ['a missing date', result([{ ...file('p/a.json', '{}'), created: null }])],
    [
      'folders nested too deep',
      result([
        Array.from({ length: 70 }).reduce<unknown>(
          (inner, _, i) => folder(`p${'/f'.repeat(70 - i)}`, inner === undefined ? [] : [inner]),
          undefined,
        ),
      ]),
    ],
  ])('is refused for %s', (_, text) => {
    expect(() => parseSnapshotResult(text, 'p')).toThrow(SnapshotInvalid);
  });
});

describe('left-out texts', () => {
  const held = [
    folder('p/a', [file('p/a/metadata.json', '{"s":1}')]),
  ] as unknown as ContentsEntry[];

  it('come from the held tree when it lists the file the same', () => {
    const tree = [folder('p/a', [file('p/a/metadata.json')])] as unknown as ContentsEntry[];
    tree[0].content = [{ ...(tree[0].content as ContentsEntry[])[0], size: 7 }];
    const filled = withHeldTexts(tree, held);
    expect(filled).toEqual(held);
  });

  it.each([
    ['a changed size', { size: 8 }],
    ['a changed time', { last_modified: '2025-01-01T00:00:00Z' }],
    ['another path', { path: 'p/a/other.json', name: 'other.json' }],
  ])('are refused for %s', (_, change) => {
    const tree = [folder('p/a', [{ ...file('p/a/metadata.json'), size: 7, ...change }])];
    expect(() => withHeldTexts(tree as unknown as ContentsEntry[], held)).toThrow(SnapshotInvalid);
  });
});

describe('a compressed result', () => {
  const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');

  it('inflates to the text the program compressed', async () => {
    const text = result([file('p/ü "q".json', '{"s":"\u2028"}')]);
    await expect(inflatedResult(base64(deflateSync(text)))).resolves.toBe(text);
  });

  it.each([
    ['no base64', '@@@not base64@@@'],
    ['base64 of no zlib stream', base64(Buffer.from('plain text, not compressed'))],
    ['a stream broken off', base64(deflateSync('{"format":1}'.repeat(100)).subarray(0, 20))],
    ['bytes that are no UTF-8', base64(deflateSync(Buffer.from([0x7b, 0xff, 0x7d])))],
    ['a text past the bound', base64(deflateSync(Buffer.alloc(MAX_RESULT_CHARS + 1, 0x20)))],
  ])(
    'is refused for %s',
    async (_, sent) => {
      await expect(inflatedResult(sent)).rejects.toThrow(SnapshotInvalid);
    },
    // Inflating up to the 64 MB bound takes seconds on a busy machine.
    30_000,
  );
});

describe('texts sent again', () => {
  const held = [
    folder('p/a', [file('p/a/metadata.json', '{"s":1}'), file('p/a/benchmark.json', '{}')]),
  ] as unknown as ContentsEntry[];
  const sent = (text: string) =>
    [
      folder('p/a', [file('p/a/metadata.json', text), file('p/a/benchmark.json')]),
    ] as unknown as ContentsEntry[];

  it.each([
    ['the held text', '{"s":1}', true],
    ['another text', '{"s":2}', false],
  ])('are found held for %s', (_, text, expected) => {
    expect(sentTextsHeld(sent(text), held)).toBe(expected);
  });
});
