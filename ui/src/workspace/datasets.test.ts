import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDatasetData } from './datasets';
import { hostTransport } from '../bridge/hostTransport';
import { useSettingsStore } from './settingsStore';
import {
  contentsResponder,
  type FakeTree,
  fakeTransport,
  jsonResponse,
} from '../bridge/testing/fakeTransport';
import { setTransport } from '../bridge/transport';

const complete = { 'id_mapping.json': '{}', labels: {}, images: {} };

function serve(tree: FakeTree, failing: readonly string[] = []) {
  const contents = contentsResponder(tree);
  setTransport(
    fakeTransport((request) =>
      failing.some((path) => decodeURIComponent(request.url).includes(`/api/contents/${path}?`))
        ? jsonResponse(500, { message: 'unreadable' })
        : contents(request),
    ),
  );
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useSettingsStore.setState({
    config: { jupyterIp: 'http://gpu.example', jupyterPort: '8888' },
  });
});

afterEach(() => {
  setTransport(hostTransport);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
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

    const data = await getDatasetData();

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
    await expect(getDatasetData()).resolves.toEqual({ 'Image Classification': [] });
  });

  it.each([
    ['an empty datasets folder', { datasets: {} }],
    ['a datasets file', { datasets: 'not a folder' }],
  ])('is null for %s', async (_, tree: FakeTree) => {
    serve(tree);
    await expect(getDatasetData()).resolves.toBeNull();
  });

  it('is null without a saved port, without asking the server', async () => {
    useSettingsStore.setState({ config: { jupyterIp: 'http://gpu.example', jupyterPort: null } });
    const transport = fakeTransport(() => jsonResponse(500, {}));
    setTransport(transport);
    await expect(getDatasetData()).resolves.toBeNull();
    expect(transport.requests).toEqual([]);
  });

  it('fails when the datasets folder is missing', async () => {
    serve({ other: {} });
    await expect(getDatasetData()).rejects.toThrow(/404/);
  });
});
