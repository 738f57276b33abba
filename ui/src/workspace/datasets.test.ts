import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDatasetData } from './datasets';
import {
  contentsResponder,
  type FakeTree,
  fakeTransport,
  jsonResponse,
} from '../bridge/testing/fakeTransport';
import type { ServerConnection } from './connection';

const complete = { 'id_mapping.json': '{}', labels: {}, images: {} };

let server: ServerConnection;

function serve(tree: FakeTree, failing: readonly string[] = []) {
  const contents = contentsResponder(tree);
  server = {
    serverUrl: 'http://gpu.example:8888',
    transport: fakeTransport((request) =>
      failing.some((path) => decodeURIComponent(request.url).includes(`/api/contents/${path}?`))
        ? jsonResponse(500, { message: 'unreadable' })
        : contents(request),
    ),
  };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('datasets listing', () => {
  it('lists usable datasets per task folder in listing order, ignoring other folders', async () => {
    serve(
      {
        datasets: {
          'Sementic Segmentation': { roads: complete },
          'Object Detection': {
            coco: complete,
            'no labels': { 'id_mapping.json': '{}', images: {} },
            'notes.txt': 'x',
            broken: complete,
            voc: complete,
          },
          Audio: { speech: complete },
          'Image Classification': {},
        },
      },
      ['datasets/Object Detection/broken'],
    );

    const data = await getDatasetData(server);

    expect(data).toEqual({
      'Sementic Segmentation': ['roads'],
      'Object Detection': ['coco', 'voc'],
      'Image Classification': [],
    });
    expect(Object.keys(data ?? {})).toEqual([
      'Sementic Segmentation',
      'Object Detection',
      'Image Classification',
    ]);
  });

  it('leaves out a task folder that cannot be read', async () => {
    serve({ datasets: { 'Object Detection': { coco: complete }, 'Image Classification': {} } }, [
      'datasets/Object Detection',
    ]);
    await expect(getDatasetData(server)).resolves.toEqual({ 'Image Classification': [] });
  });

  it.each([
    ['an empty datasets folder', { datasets: {} }],
    ['a datasets file', { datasets: 'not a folder' }],
  ])('is null for %s', async (_, tree: FakeTree) => {
    serve(tree);
    await expect(getDatasetData(server)).resolves.toBeNull();
  });

  it('is null without a server, without asking anything', async () => {
    const transport = fakeTransport(() => jsonResponse(500, {}));
    await expect(getDatasetData(null)).resolves.toBeNull();
    expect(transport.requests).toEqual([]);
  });

  it('fails when the datasets folder is missing', async () => {
    serve({ other: {} });
    await expect(getDatasetData(server)).rejects.toThrow(/404/);
  });
});
