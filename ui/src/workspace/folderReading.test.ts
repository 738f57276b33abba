import { describe, expect, it } from 'vitest';
import { fileJson, parseJsonText } from './fileJson';
import { childNamed, newestOf, sortNewestFirst } from './folderReading';
import { TreeReading } from './treeReading';
import { at, dir, jsonFile } from './testing/projectTree';

describe('the parsed JSON of a named child', () => {
  const children = [
    jsonFile('p/metadata.json', { status: 'completed' }),
    jsonFile('p/broken.json', '{"status": '),
    { ...jsonFile('p/unread.json', ''), content: null },
    dir('p/folder.json', []),
  ];

  it.each([
    {
      title: 'parsed text of the named child',
      children,
      name: 'metadata.json',
      expected: { status: 'completed' },
    },
    { title: 'no such child', children, name: 'benchmark.json', expected: undefined },
    {
      title: 'text given instead of a list',
      children: '{"a":1}',
      name: 'metadata.json',
      expected: undefined,
    },
    { title: 'no children at all', children: null, name: 'metadata.json', expected: undefined },
    { title: 'content that is not text', children, name: 'unread.json', expected: undefined },
    { title: 'a folder of that name', children, name: 'folder.json', expected: undefined },
    { title: 'text that is not JSON', children, name: 'broken.json', expected: undefined },
  ])('$title', ({ children: given, name, expected }) => {
    const file = childNamed(given, name);
    expect(file && fileJson(file, new TreeReading())).toEqual(expected);
  });
});

describe('parseJsonText', () => {
  it.each([
    ['{"a": 1}', { a: 1 }],
    [
      '{"loss": NaN, "best": Infinity, "worst": -Infinity}',
      { loss: null, best: null, worst: null },
    ],
    ['{"note": "NaN \\" Infinity", "x": NaN}', { note: 'NaN " Infinity', x: null }],
    ['{"a": }', undefined],
    ['', undefined],
  ])('%s', (text, expected) => {
    expect(parseJsonText(text)).toEqual(expected);
  });
});

describe('sortNewestFirst and newestOf', () => {
  it.each([
    {
      title: 'latest first, undated last in their order',
      input: [
        { id: 'a', created: at(1) },
        { id: 'u1' },
        { id: 'b', created: at(3) },
        { id: 'u2', created: null },
        { id: 'c', created: at(2) },
      ],
      expected: ['b', 'c', 'a', 'u1', 'u2'],
    },
    {
      title: 'equal instants keep their order, whatever the notation',
      input: [
        { id: 'x', created: '2024-01-01T02:00:00+02:00' },
        { id: 'y', created: '2024-01-01T00:00:00Z' },
        { id: 'z', created: '2024-01-01T00:00:00.000Z' },
      ],
      expected: ['x', 'y', 'z'],
    },
    {
      title: 'an unreadable time counts as undated',
      input: [
        { id: 'bad', created: 'soon' },
        { id: 'ok', created: at(0) },
      ],
      expected: ['ok', 'bad'],
    },
    {
      title: 'none dated: listing order',
      input: [{ id: 'u1', created: 'later' }, { id: 'u2' }],
      expected: ['u1', 'u2'],
    },
    {
      title: 'a dated record after undated ones comes first',
      input: [{ id: 'u1' }, { id: 'u2', created: null }, { id: 'd', created: at(0) }],
      expected: ['d', 'u1', 'u2'],
    },
    { title: 'empty', input: [], expected: [] },
  ])(
    '$title',
    ({
      input,
      expected,
    }: {
      input: { id: string; created?: string | null }[];
      expected: string[];
    }) => {
      const before = input.map((record) => record.id);
      expect(sortNewestFirst(input).map((record) => record.id)).toEqual(expected);
      expect(newestOf(input)?.id).toBe(expected[0]);
      expect(input.map((record) => record.id)).toEqual(before);
    },
  );
});
