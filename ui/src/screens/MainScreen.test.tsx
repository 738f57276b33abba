import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitEvent } from '../bridge/host';
import { createQueryClient } from '../shared/queryClient';
import { type FakeHost, installFakeHost } from '../bridge/testing/fakeHost';
import { addFakeWindows } from '../bridge/testing/fakeWindows';
import { useContentsStore } from '../workspace/contentsModel';
import { useSettingsStore } from '../workspace/settingsStore';
import {
  contentsResponder,
  type FakeTransport,
  type FakeTree,
  fakeTransport,
  jsonResponse,
} from '../bridge/testing/fakeTransport';
import { switchableTransport } from '../bridge/testing/fakeTransport';
import { MainScreen } from './MainScreen';
import { useTaskPresetRecord } from './frame/taskPresetRecord';
import { ModelPage } from './modelDetail/ModelPage';
import { usePanelOpenState } from './frame/panelOpenState';

import { TransportProvider } from '../workspace/connectionContext';

const served = switchableTransport();

const marker = '{"isProjectFolder": true}';
const deleteText =
  'All related experimental results and files will be deleted. Are you sure you want to continue?';

function trained(name: string): FakeTree {
  return {
    'metadata.json': JSON.stringify({
      task_type: 'train',
      status: 'completed',
      best_fx_model_path: `/root/proj/Trained models/${name}/model.pt`,
      model_info: { input_shapes: [{ batch: 1, channel: 3, dimension: [224, 224] }] },
    }),
  };
}

let host: FakeHost;
let root: FakeTree;
let transport: FakeTransport;
let queryClient: QueryClient;
/** While set, every DELETE fails with this status. */
let deleteFailure: number | null;

function respondDelete(path: string) {
  if (deleteFailure !== null) return jsonResponse(deleteFailure, { message: 'refused' });
  const parts = path.split('/');
  const name = parts.pop() ?? '';
  let folder = root;
  for (const part of parts) folder = folder[part] as FakeTree;
  delete folder[name];
  return { status: 204, headers: {}, body: '' };
}

function treeFetches(): number {
  return transport.requests.filter(
    (request) => request.method === 'GET' && new URL(request.url).pathname === '/api/contents/proj',
  ).length;
}

function deletes(): string[] {
  return transport.requests
    .filter((request) => request.method === 'DELETE')
    .map((request) => decodeURIComponent(new URL(request.url).pathname));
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

function shownModel(): Promise<HTMLElement> {
  return screen.findByTestId('model-detail');
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  addFakeWindows(host);
  root = {
    proj: {
      'metadata.json': marker,
      'Trained models': { run1: trained('run1'), run2: trained('run2') },
      'Compressed models': {},
    },
  };
  deleteFailure = null;
  const readContents = contentsResponder(root);
  transport = fakeTransport((request) => {
    if (request.method === 'DELETE') {
      return respondDelete(
        decodeURIComponent(new URL(request.url).pathname).replace('/api/contents/', ''),
      );
    }
    return readContents(request);
  });
  served.install(transport);
  queryClient = createQueryClient();
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  usePanelOpenState.setState(usePanelOpenState.getInitialState(), true);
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

describe('model page', () => {
  it('selects the first trained model as listed and shows it', async () => {
    start();
    expect(await shownModel()).toHaveTextContent('proj/Trained models/run1');
    expect(screen.getByText('run1').closest('[role="treeitem"]')).toHaveAttribute(
      'aria-selected',
      'true',
    );
  });

  it('shows the empty-project state when only compressed models exist, and a clicked one', async () => {
    root.proj = {
      'metadata.json': marker,
      'Trained models': {},
      'Compressed models': {
        c1: { 'metadata.json': JSON.stringify({ task_type: 'compress', status: 'in_progress' }) },
      },
    };
    start();
    expect(await screen.findByText('The project folder is empty.')).toBeInTheDocument();

    fireEvent.click(screen.getByText('c1'));
    expect(await shownModel()).toHaveTextContent('proj/Compressed models/c1');
  });

  it('shows the missing-project state when the server holds no project', async () => {
    root = {};
    transport = fakeTransport(contentsResponder(root));
    served.install(transport);
    start();
    expect(await screen.findByText('The project folder does not exist.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Select Project' })).toBeInTheDocument();
    expect(screen.queryByRole('tree')).not.toBeInTheDocument();
  });
});

describe('deleting a model', () => {
  async function askToDelete(name: string) {
    await shownModel();
    fireEvent.contextMenu(screen.getByText(name));
    fireEvent.click(await screen.findByRole('menuitem', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent(deleteText);
    return dialog;
  }

  it('deletes the folder, refreshes, closes, and selects another model', async () => {
    start();
    const dialog = await askToDelete('run1');
    const fetchesBefore = treeFetches();

    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(deletes()).toEqual(['/api/contents/proj/Trained models/run1']);
    expect(treeFetches()).toBe(fetchesBefore + 1);
    expect(screen.queryByText('run1')).not.toBeInTheDocument();
    expect(await shownModel()).toHaveTextContent('proj/Trained models/run2');
  });

  it('keeps the dialog open and the listing as it was when the delete fails', async () => {
    deleteFailure = 500;
    start();
    const dialog = await askToDelete('run1');
    const fetchesBefore = treeFetches();

    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));

    await waitFor(() => expect(deletes()).toHaveLength(1));
    await act(() => Promise.resolve());
    expect(screen.getByRole('dialog')).toHaveTextContent(deleteText);
    expect(treeFetches()).toBe(fetchesBefore);
    expect(screen.getByText('run1')).toBeInTheDocument();

    deleteFailure = null;
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(screen.queryByText('run1')).not.toBeInTheDocument());
    expect(deletes()).toEqual([
      '/api/contents/proj/Trained models/run1',
      '/api/contents/proj/Trained models/run1',
    ]);
  });
});

describe('project check', () => {
  it('saves the first project once, though the page and the tree both watch the list', async () => {
    await useSettingsStore.getState().saveConfigInfo({ projectPath: '' });
    const save = vi.spyOn(host.api.store, 'save');
    start();
    expect(await shownModel()).toHaveTextContent('proj/Trained models/run1');
    expect(useSettingsStore.getState().config?.projectPath).toBe('proj');
    expect(save.mock.calls.filter(([path]) => path.endsWith('/setting.json'))).toHaveLength(1);
  });
});

describe('Select Project Folder', () => {
  it('lists only marked folders, refuses the current one, and switches on Enter', async () => {
    root.other = { 'metadata.json': marker, 'Trained models': { run9: trained('run9') } };
    root.notes = { 'README.md': 'not a project' };
    start();
    await shownModel();

    fireEvent.click(screen.getByRole('button', { name: 'proj' }));
    const dialog = await screen.findByRole('dialog');
    const list = within(dialog).getByRole('list', { name: 'Projects' });
    await waitFor(() =>
      expect(
        within(list)
          .getAllByRole('button')
          .map((row) => row.textContent),
      ).toEqual(['projcurrent', 'other']),
    );
    const ok = within(dialog).getByRole('button', { name: 'OK' });
    expect(ok).toBeDisabled();
    fireEvent.keyDown(list, { key: 'Enter' });
    expect(useSettingsStore.getState().config?.projectPath).toBe('proj');

    fireEvent.click(within(list).getByRole('button', { name: 'other' }));
    expect(ok).toBeEnabled();
    fireEvent.keyDown(list, { key: 'Enter' });

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(useSettingsStore.getState().config?.projectPath).toBe('other');
    expect(await shownModel()).toHaveTextContent('other/Trained models/run9');
  });
});

describe('event hub', () => {
  it('answers a sync request with the preset of the selected model', async () => {
    start();
    await shownModel();

    await act(() => emitEvent('sync-data-compress'));

    await waitFor(() =>
      expect(host.emitted).toContainEqual({
        name: 'data-transfer-compress',
        payload: {
          task: 'compress',
          target_model_path: '/root/proj/Trained models/run1/model.pt',
          inputShape: { batch: 1, channel: 3, dimension: [224, 224] },
        },
      }),
    );
  });

  it.each([
    [
      'retrain',
      () =>
        useTaskPresetRecord.getState().setSelectedCompressInfo({
          compressed_model_path: '/root/proj/Compressed models/c/m.pt',
        }),
      { selectedCompressedData: { compressed_model_path: '/root/proj/Compressed models/c/m.pt' } },
      () => useTaskPresetRecord.getState().selectedCompressInfo,
    ],
    [
      'convert',
      () =>
        useTaskPresetRecord
          .getState()
          .setConvertPresetData({ device_name: 'orin', target_framework: 'tensorrt' }),
      { presetData: { device_name: 'orin', target_framework: 'tensorrt' } },
      () => useTaskPresetRecord.getState().convertPresetData,
    ],
  ])('sends the stored %s preset data once, then forgets it', async (task, store, sent, stored) => {
    start();
    await shownModel();
    store();

    await act(() => emitEvent(`sync-data-${task}`));
    await waitFor(() =>
      expect(host.emitted).toContainEqual({
        name: `data-transfer-${task}`,
        payload: expect.objectContaining(sent) as unknown,
      }),
    );
    expect(stored()).toBeNull();
  });

  it('fetches the project again on "refresh-contents"', async () => {
    start();
    await shownModel();
    const fetchesBefore = treeFetches();

    await act(() => emitEvent('refresh-contents'));

    await waitFor(() => expect(treeFetches()).toBe(fetchesBefore + 1));
  });
});
