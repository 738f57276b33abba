import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import { addFakeWindows, type FakeWindows } from '../../bridge/testing/fakeWindows';
import {
  contentsResponder,
  type FakeTransport,
  type FakeTree,
  fakeTransport,
  jsonResponse,
  switchableTransport,
} from '../../bridge/testing/fakeTransport';
import { createQueryClient } from '../../shared/queryClient';
import { TransportProvider } from '../../workspace/connectionContext';
import { useContentsStore } from '../../workspace/contentsModel';
import { useSettingsStore } from '../../workspace/settingsStore';
import { MainScreen } from '../MainScreen';
import { usePanelOpenState } from '../frame/panelOpenState';
import { useTaskPresetRecord } from '../frame/taskPresetRecord';
import { ModelPage } from './ModelPage';

const served = switchableTransport();
const marker = '{"isProjectFolder": true}';
const root = '/root/proj';

const trainingResult = {
  best_epoch: '2',
  primary_metric: 'mAP50',
  valid_metrics: { '2': { mAP50: { mean: 0.8123 } } },
};
const availableOptions = [
  {
    framework: 'tensorrt',
    display_framework: 'TensorRT',
    devices: [
      {
        device_name: 'jetson-agx-orin',
        display_device_name: 'Jetson AGX Orin',
        software_versions: [{ software_version: '6.0' }, { software_version: '5.1.1' }],
      },
    ],
  },
];

function trained(status: string, extra: object = {}): string {
  return JSON.stringify({
    task_type: 'train',
    status,
    output_dir: `${root}/Trained models/x`,
    best_onnx_model_path: `${root}/Trained models/x/best.onnx`,
    model_info: {
      task: 'detection',
      model: 'YOLOX-S',
      dataset: 'coco-mini',
      input_shapes: [{ channel: 3, dimension: [640, 640] }],
    },
    training_info: { epochs: 30, batch_size: 16, optimizer: 'AdamW', learning_rate: 0.001 },
    training_result: trainingResult,
    available_options: availableOptions,
    ...extra,
  });
}

function compressed(status: string, results: object, extra: object = {}): string {
  return JSON.stringify({
    task_type: 'compress',
    status,
    input_model_path: `${root}/Trained models/m1/best_fx.pt`,
    results,
    training_result: trainingResult,
    ...extra,
  });
}

const benchmarkRecords = [
  { benchmark_id: 'b1', status: 'completed', benchmark_result: { latency: 9.9 } },
  { benchmark_id: 'b2', status: 'error', error_detail: { name: 'BenchmarkError', message: 'no' } },
  { benchmark_id: 'b3', status: 'completed', benchmark_result: { latency: 7.5 } },
];
const benchmarkText = `${JSON.stringify(benchmarkRecords, null, 2)}\n`;

function project(): FakeTree {
  return {
    'metadata.json': marker,
    'Trained models': {
      m1: {
        'metadata.json': trained('completed'),
        'best.onnx': 'onnx',
        'best_fx.pt': 'pt',
        Converted: {
          m1_orin: {
            'metadata.json': JSON.stringify({
              task_type: 'convert',
              status: 'completed',
              converted_model_path: `${root}/Trained models/m1/Converted/m1_orin/model.trt`,
              convert_task_info: {
                display_framework: 'TensorRT',
                display_device_name: 'Jetson AGX Orin',
                display_software_version: 'JetPack 6.0',
                data_type: 'FP16',
              },
            }),
            'model.trt': 'trt',
            'benchmark.json': benchmarkText,
          },
        },
      },
      stopped: { 'metadata.json': trained('stopped') },
      running: { 'metadata.json': trained('in_progress') },
      plain: { 'metadata.json': trained('completed') },
    },
    'Compressed models': {
      'm1_PR_GM_0.5': {
        'metadata.json': compressed('completed', {
          original_model: { size: 34.3, flops: 26_800_000_000, number_of_parameters: 8_970_000 },
          compressed_model: { size: 4.49, flops: 1_499_999, number_of_parameters: 2_500_000 },
        }),
      },
      'm1_PR_L2_0.3': {
        'metadata.json': compressed(
          'error',
          { original_model: { size: 34.3 } },
          { error_detail: { name: 'CompressError', message: 'ratio', data: { error_log: 'log' } } },
        ),
      },
      orphan: {
        'metadata.json': compressed(
          'completed',
          {},
          {
            input_model_path: `${root}/Trained models/gone/best_fx.pt`,
          },
        ),
      },
    },
  };
}

let host: FakeHost;
let windows: FakeWindows;
let tree: FakeTree;
let transport: FakeTransport;
let queryClient: QueryClient;

function nodeAt(path: string): { parent: FakeTree; name: string } {
  const parts = path.split('/');
  const name = parts.pop() ?? '';
  let parent = tree;
  for (const part of parts) parent = parent[part] as FakeTree;
  return { parent, name };
}

function respond(request: { method: string; url: string; body?: string }) {
  const path = decodeURIComponent(new URL(request.url).pathname).replace(/^\/api\/contents\//, '');
  if (request.method === 'DELETE') {
    const { parent, name } = nodeAt(path);
    delete parent[name];
    return { status: 204, headers: {}, body: '' };
  }
  if (request.method === 'PUT') {
    const { parent, name } = nodeAt(path);
    parent[name] = (JSON.parse(request.body ?? '{}') as { content: string }).content;
    return jsonResponse(200, { name, path, type: 'file', created: null, content: null });
  }
  return contentsResponder(tree)(request);
}

function start() {
  const router = createMemoryRouter(
    [
      {
        path: '/main',
        element: <MainScreen />,
        children: [{ path: '/main/list', element: <ModelPage /> }],
      },
    ],
    { initialEntries: ['/main/list'] },
  );
  render(
    <QueryClientProvider client={queryClient}>
      <TransportProvider transport={served}>
        <RouterProvider router={router} />
      </TransportProvider>
    </QueryClientProvider>,
  );
}

async function showModel(name: string) {
  const detail = await screen.findByTestId('model-detail');
  if (!detail.textContent?.includes(`/${name}`)) {
    fireEvent.click(within(screen.getByTestId('model-tree')).getByText(name));
  }
  await waitFor(() =>
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent(new RegExp(`/${name}$`)),
  );
  return screen.getByTestId('model-detail');
}

const rowLabels = (table: HTMLElement) =>
  within(table)
    .getAllByRole('rowheader')
    .map((cell) => cell.textContent);

async function chooseFromMenu(task: string) {
  fireEvent.click(screen.getByRole('button', { name: 'New task' }));
  fireEvent.click(await screen.findByRole('menuitem', { name: task }));
}

function sectionHeader(title: string) {
  return within(screen.getByTestId('experiments')).getByRole('button', { name: title });
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  host = installFakeHost();
  windows = addFakeWindows(host);
  tree = { proj: project() };
  transport = fakeTransport(respond);
  served.install(transport);
  queryClient = createQueryClient();
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  usePanelOpenState.setState(usePanelOpenState.getInitialState(), true);
  useTaskPresetRecord.setState(useTaskPresetRecord.getInitialState(), true);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  await useSettingsStore.getState().saveConfigInfo({
    username: 'ada@example.com',
    jupyterIp: 'http://gpu.example',
    jupyterPort: '8888',
    projectPath: 'proj',
  });
});

afterEach(() => {
  queryClient.clear();
  delete window.__host;
  vi.restoreAllMocks();
});

describe('Train History', () => {
  it('a trained model shows four rows before "Show more", then all seven', async () => {
    start();
    await showModel('m1');
    const table = screen.getByTestId('train-history');
    expect(rowLabels(table)).toEqual(['Status', 'Path', 'Accuracy (Best Epoch)', 'Task / Model']);
    fireEvent.click(within(table).getByRole('button', { name: /Show more/ }));
    expect(usePanelOpenState.getState().isModelInfoOpen).toBe(true);
    await waitFor(() => expect(rowLabels(table)).toHaveLength(7));
    expect(table).toHaveTextContent('Object Detection / YOLOX-S');
    expect(table).toHaveTextContent('81.23%');
    expect(table).toHaveTextContent('Channel: 3');
    expect(table).toHaveTextContent('Input Size: 640, 640');
    expect(table).toHaveTextContent('Epochs: 30Batch Size: 16Optimizer: AdamWLearning Rate: 0.001');
    expect(within(table).getByRole('button', { name: /Show less/ })).toBeInTheDocument();
  });

  it('a compressed model shows its Status, Path and Accuracy rows; its Path row leads to the source model', async () => {
    start();
    await showModel('m1_PR_GM_0.5');
    const table = screen.getByTestId('train-history');
    expect(rowLabels(table)).toEqual(['Status', 'Path', 'Accuracy (Best Epoch)']);
    fireEvent.click(within(table).getByText('proj/Trained models/m1'));
    await waitFor(() =>
      expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('proj/Trained models/m1'),
    );
  });

  it('a path the server cannot list gives the "Path not found" toast and keeps the model', async () => {
    start();
    await showModel('orphan');
    fireEvent.click(
      within(screen.getByTestId('train-history')).getByText('proj/Trained models/gone'),
    );
    expect(await screen.findByText('Path not found')).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('/orphan');
  });
});

describe('Experiments', () => {
  it('a trained model has Convert and Benchmark sections, one open at a time', async () => {
    start();
    await showModel('m1');
    const panel = screen.getByTestId('experiments');
    expect(within(panel).queryByTestId('experiments-compress')).not.toBeInTheDocument();
    fireEvent.click(sectionHeader('Convert'));
    expect(usePanelOpenState.getState().experimentOpenInfo).toBe('convert');
    const conversion = await within(panel).findByTestId('conversion-table');
    expect(conversion).toHaveTextContent('TensorRT');
    expect(conversion).toHaveTextContent('Jetson AGX Orin JetPack 6.0');

    fireEvent.click(sectionHeader('Benchmark'));
    expect(usePanelOpenState.getState().experimentOpenInfo).toBe('benchmark');
    await waitFor(() => expect(within(panel).getAllByTestId('benchmark-table')).toHaveLength(3));
    expect(within(panel).getAllByTestId('benchmark-table')[0]).toHaveTextContent('9.9 ms');
    fireEvent.click(sectionHeader('Benchmark'));
    expect(usePanelOpenState.getState().experimentOpenInfo).toBeNull();
  });

  it('the compression table: "Original" first, formats, selection, retrain and error log', async () => {
    start();
    await showModel('m1_PR_GM_0.5');
    fireEvent.click(sectionHeader('Compress'));
    const table = await screen.findByTestId('compress-table');
    const rows = within(table).getAllByRole('row').slice(1);
    expect(rows.map((row) => row.dataset.name)).toEqual([
      'Original',
      'm1_PR_GM_0.5',
      'm1_PR_L2_0.3',
    ]);
    expect([...rows[0].querySelectorAll('td')].map((cell) => cell.textContent)).toEqual([
      'Original',
      '34.3',
      '26800',
      '8.9700',
    ]);
    expect([...rows[1].querySelectorAll('td')].slice(1).map((cell) => cell.textContent)).toEqual([
      '4.49',
      '1',
      '2.5000',
    ]);
    expect(rows[1]).toHaveAttribute('aria-selected', 'true');
    expect([...rows[2].querySelectorAll('td')].slice(1).map((c) => c.textContent)).toEqual([
      '-',
      '-',
      '-',
    ]);

    fireEvent.click(within(rows[2]).getByRole('button', { name: 'Error Log' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('CompressError');
    expect(dialog).toHaveTextContent('log');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(windows.created.map((w) => w.label)).toEqual(['Compress']));
    // The error button is not a row click: the selection stayed.
    expect(useContentsStore.getState().selectedPath).toBe('proj/Compressed models/m1_PR_GM_0.5');
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());

    fireEvent.click(within(rows[1]).getByRole('button', { name: 'Retrain' }));
    await waitFor(() => expect(windows.created.map((w) => w.label)).toContain('Retrain'));
    expect(useTaskPresetRecord.getState().selectedCompressInfo).toMatchObject({
      path: 'proj/Compressed models/m1_PR_GM_0.5',
      status: 'completed',
    });

    fireEvent.click(within(rows[2]).getByText('m1_PR_L2_0.3'));
    await waitFor(() =>
      expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('/m1_PR_L2_0.3'),
    );
  });

  it('without experiments, "Optimizing model" opens the new-task menu', async () => {
    start();
    await showModel('plain');
    expect(screen.getByTestId('no-experiments')).toHaveTextContent(
      'Experiments have not been created.',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Optimizing model' }));
    const menu = await screen.findByRole('menu');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(['Train', 'Compress', 'Convert', 'Benchmark']);
    expect(menu).toHaveTextContent('New training');
    expect(menu).toHaveTextContent('Optimization');
  });
});

describe('deleting results', () => {
  it('deleting one benchmark record of three keeps the other two, in the toolkit layout', async () => {
    start();
    await showModel('m1');
    fireEvent.click(sectionHeader('Benchmark'));
    const tables = await screen.findAllByTestId('benchmark-table');
    fireEvent.click(within(tables[1]).getByRole('button', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('The action cannot be undone.');
    expect(dialog).toHaveTextContent('proj/Trained models/m1/Converted/m1_orin/benchmark.json');
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));

    await waitFor(() => expect(screen.getAllByTestId('benchmark-table')).toHaveLength(2));
    const file = (((tree.proj as FakeTree)['Trained models'] as FakeTree).m1 as FakeTree)
      .Converted as FakeTree;
    expect((file.m1_orin as FakeTree)['benchmark.json']).toBe(
      `${JSON.stringify([benchmarkRecords[0], benchmarkRecords[2]], null, 2)}\n`,
    );
    expect(transport.requests.filter((r) => r.method === 'DELETE')).toEqual([]);
  });

  it('deleting the last record of a file deletes the file', async () => {
    const conversion = (((tree.proj as FakeTree)['Trained models'] as FakeTree).m1 as FakeTree)
      .Converted as FakeTree;
    (conversion.m1_orin as FakeTree)['benchmark.json'] = JSON.stringify([benchmarkRecords[0]]);
    start();
    await showModel('m1');
    fireEvent.click(sectionHeader('Benchmark'));
    fireEvent.click(
      within(await screen.findByTestId('benchmark-table')).getByRole('button', { name: 'Delete' }),
    );
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    await waitFor(() =>
      expect(screen.queryByTestId('experiments-benchmark')).not.toBeInTheDocument(),
    );
    expect(transport.requests.filter((r) => r.method === 'DELETE').map((r) => r.url)).toEqual([
      'http://gpu.example:8888/api/contents/proj/Trained%20models/m1/Converted/m1_orin/benchmark.json',
    ]);
  });

  it('deleting a conversion deletes its folder', async () => {
    start();
    await showModel('m1');
    fireEvent.click(sectionHeader('Convert'));
    fireEvent.click(
      within(await screen.findByTestId('conversion-table')).getByRole('button', { name: 'Delete' }),
    );
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('Benchmark results will also be deleted');
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(screen.getByTestId('no-experiments')).toBeInTheDocument());
  });
});

describe('starting tasks', () => {
  it('refuses Convert for a stopped model with the failure toast; the menu stays open', async () => {
    start();
    await showModel('stopped');
    await chooseFromMenu('Convert');
    expect(
      await screen.findByText('Your experiment has failed. Please start a new experiment.'),
    ).toBeInTheDocument();
    expect(screen.getByRole('menu')).toBeInTheDocument();
    expect(windows.created).toEqual([]);
  });

  it('Benchmark without a completed conversion asks for the device, then opens Convert with it', async () => {
    start();
    await showModel('plain');
    await chooseFromMenu('Benchmark');
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('Benchmark your model');
    expect(dialog).toHaveTextContent('You need to convert the model first');
    expect(within(dialog).getByRole('combobox')).toHaveTextContent('Jetson AGX Orin 6.0');
    fireEvent.mouseDown(within(dialog).getByRole('combobox'));
    fireEvent.click(await screen.findByRole('option', { name: 'Jetson AGX Orin 5.1.1' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));

    await waitFor(() => expect(windows.created.map((w) => w.label)).toEqual(['Convert']));
    expect(useTaskPresetRecord.getState().convertPresetData).toEqual({
      device_name: 'jetson-agx-orin',
      software_version: '5.1.1',
      target_framework: 'tensorrt',
    });
    // The Convert window asks for its preset: it carries the device, which is then used up.
    await act(() => emitEvent('sync-data-convert'));
    await waitFor(() =>
      expect(host.emitted.find((e) => e.name === 'data-transfer-convert')?.payload).toMatchObject({
        presetData: { device_name: 'jetson-agx-orin', software_version: '5.1.1' },
      }),
    );
    expect(useTaskPresetRecord.getState().convertPresetData).toBeNull();
  });

  it('an open window gets a fresh preset, the focus event, and is brought to front', async () => {
    windows.open.push('Compress');
    start();
    await showModel('m1');
    await chooseFromMenu('Compress');
    await waitFor(() => expect(host.emitted.map((e) => e.name)).toContain('compress-window-focus'));
    const names = host.emitted.map((e) => e.name);
    expect(names.indexOf('data-transfer-compress')).toBeLessThan(
      names.indexOf('compress-window-focus'),
    );
    expect(windows.focused).toEqual(['Compress']);
    expect(windows.created).toEqual([]);
  });
});

describe('downloads', () => {
  it('an in-progress model shows the toast and no dialog', async () => {
    start();
    await showModel('running');
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    expect(await screen.findByText('Download once the task is completed.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('downloads every chosen file with its progress, then where it went or why not', async () => {
    const calls: Record<string, Json>[] = [];
    const answers: ((outcome: { path?: string; error?: string }) => void)[] = [];
    host.api.invoke = (command, args) => {
      if (command !== 'save_file') return Promise.resolve(null);
      calls.push(args ?? {});
      return new Promise((resolve, reject) => {
        answers.push(({ path, error }) => (error ? reject(new Error(error)) : resolve(path ?? '')));
      });
    };
    start();
    await showModel('m1');
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    const dialog = await screen.findByRole('dialog');
    const ok = within(dialog).getByRole('button', { name: 'Ok' });
    const all = within(dialog).getByRole('button', { name: 'All' });
    expect(within(dialog).getByRole('region', { name: 'Trained model' })).toBeInTheDocument();
    const onnx = await within(dialog).findByRole('checkbox', { name: 'best.onnx' });
    // A converted file names the device and data type it was made for.
    const trt = within(dialog).getByRole('checkbox', { name: /^model\.trt · \S.* · \S+$/ });
    expect(ok).toBeDisabled();
    fireEvent.click(onnx);
    expect(ok).toBeEnabled();
    expect(all).toHaveAttribute('aria-pressed', 'false');
    fireEvent.click(all);
    expect(trt).toHaveAttribute('aria-checked', 'true');
    expect(all).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(all);
    expect(onnx).toHaveAttribute('aria-checked', 'false');
    fireEvent.click(all);

    fireEvent.click(ok);
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(calls.map(({ url, filename }) => [url, filename])).toEqual([
      [
        'http://gpu.example:8888/files/proj/Trained%20models/m1/best.onnx',
        '/home/tester/Downloads/best.onnx',
      ],
      [
        'http://gpu.example:8888/files/proj/Trained%20models/m1/Converted/m1_orin/model.trt',
        '/home/tester/Downloads/model.trt',
      ],
    ]);
    expect(screen.getByTestId('download-busy')).toBeVisible();
    expect(ok).toBeDisabled();

    const [first, second] = calls.map((call) => call.progress as string);
    await act(() =>
      emitEvent('download-progress', { id: first, received: 1536, total: 4096, final: false }),
    );
    await act(() => emitEvent('download-progress', { id: second, received: 10, total: null }));
    const progress = within(dialog).getAllByTestId('download-progress');
    expect(progress.map((p) => p.textContent)).toEqual(['1.5 KB of 4.0 KB', '10 B']);

    await act(async () => {
      answers[0]({ path: '/home/tester/Downloads/best_1.onnx' });
      answers[1]({ error: 'Cannot download http://x: the server answered 404 Not Found' });
      await Promise.resolve();
    });
    expect(await within(dialog).findByTestId('download-path')).toHaveTextContent(
      'Saved as /home/tester/Downloads/best_1.onnx',
    );
    expect(within(dialog).getByTestId('download-error')).toHaveTextContent(
      'the server answered 404 Not Found',
    );
    await waitFor(() => expect(screen.getByTestId('download-busy')).not.toBeVisible());
    // Still open and usable, with only the failed file chosen again: "Ok" retries just that one.
    expect(ok).toBeEnabled();
    expect(onnx).toHaveAttribute('aria-checked', 'false');
    expect(trt).toHaveAttribute('aria-checked', 'true');
    fireEvent.click(ok);
    await waitFor(() => expect(calls).toHaveLength(3));
    expect(calls[2].filename).toBe('/home/tester/Downloads/model.trt');
    await act(async () => {
      answers[2]({ path: '/home/tester/Downloads/model.trt' });
      await Promise.resolve();
    });
    // All saved: the dialog closes and says where the file went.
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(
      await screen.findByText('Saved as /home/tester/Downloads/model.trt'),
    ).toBeInTheDocument();
  });
});
