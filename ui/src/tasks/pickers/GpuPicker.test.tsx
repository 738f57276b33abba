import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
  switchableTransport,
} from '../../bridge/testing/fakeTransport';
import type { TransportRequest, TransportResponse } from '../../bridge/transport';
import { TransportProvider } from '../../workspace/connectionContext';
import { useSettingsStore } from '../../workspace/settingsStore';
import { GpuPicker, gpusNotFoundText } from './GpuPicker';
import {
  FIRST_STATUS_LIMIT_MS,
  GPU_QUERY_COMMAND,
  GPU_QUERY_PERIOD_MS,
  TERMINAL_SETUP_COMMAND,
} from './gpuQueryCycle';

const served = switchableTransport();

/** The status file as the tool writes it; null while it does not exist. */
let statusFile: string | null;
let terminalAnswer: TransportResponse;
let transport: FakeTransport;
let chosen: string[];

const twoGpus = JSON.stringify({
  gpus: [0, 1].map((index) => ({
    index,
    uuid: `GPU-${index}`,
    name: 'NVIDIA A100-SXM4-80GB',
    'temperature.gpu': 30 + index,
    'utilization.gpu': 10 * index,
    'memory.used': 4,
    'memory.total': 81920,
  })),
});

function respond(request: TransportRequest): TransportResponse {
  const { pathname } = new URL(request.url);
  if (request.method === 'POST' && pathname === '/api/terminals') return terminalAnswer;
  if (request.method === 'DELETE') return jsonResponse(204, undefined);
  if (request.method === 'GET' && pathname === '/api/contents/gpustat.json') {
    return statusFile === null
      ? jsonResponse(404, { message: 'No such file or directory: gpustat.json' })
      : jsonResponse(200, {
          name: 'gpustat.json',
          path: 'gpustat.json',
          type: 'file',
          created: '2024-01-01T00:00:00Z',
          mimetype: 'application/json',
          content: statusFile,
        });
  }
  return jsonResponse(405, { message: 'not served by this test' });
}

function Page() {
  const [gpus, setGpus] = useState<string[]>([]);
  return (
    <GpuPicker
      value={gpus}
      onChange={(next) => {
        chosen = next;
        setGpus(next);
      }}
    />
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  chosen = [];
  statusFile = twoGpus;
  terminalAnswer = jsonResponse(200, { name: '7', last_activity: '2024-01-01T00:00:00Z' });
  transport = fakeTransport(respond);
  served.install(transport);
  useSettingsStore.setState({
    config: { jupyterIp: 'http://gpu.local', jupyterPort: '8888' },
    initialized: true,
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function passTime(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function start() {
  const view = render(
    <TransportProvider transport={served}>
      <Page />
    </TransportProvider>,
  );
  await passTime(0);
  return view;
}

const socket = (which = 0) => transport.sockets[which];
const typed = (which = 0) => socket(which).sent.map((frame) => JSON.parse(frame) as unknown);

async function openSocket(which = 0): Promise<void> {
  await act(async () => {
    socket(which).handlers.onOpen();
    await vi.advanceTimersByTimeAsync(0);
  });
}

/** The terminal prints `text`: the picker reads the status file again. */
async function prints(text: string, which = 0): Promise<void> {
  await act(async () => {
    socket(which).handlers.onMessage(JSON.stringify(['stdout', text]));
    await vi.advanceTimersByTimeAsync(0);
  });
}

function openMenu(): void {
  fireEvent.click(screen.getByRole('button', { name: /^GPUs/ }));
}

const menu = () => screen.getByRole('menu');
const deletions = () =>
  transport.requests
    .filter((request) => request.method === 'DELETE')
    .map((request) => new URL(request.url).pathname);

describe('GpuPicker query cycle', () => {
  it('opens its own terminal and types the status command every two seconds', async () => {
    await start();
    expect(transport.sockets.map((s) => s.url)).toEqual([
      `ws://gpu.local:8888/terminals/websocket/7`,
    ]);
    await openSocket();
    expect(typed()).toEqual([['stdin', TERMINAL_SETUP_COMMAND]]);
    await passTime(GPU_QUERY_PERIOD_MS - 1);
    expect(typed()).toHaveLength(1);
    await passTime(1);
    expect(typed()).toEqual([
      ['stdin', TERMINAL_SETUP_COMMAND],
      ['stdin', 'gpustat --json > gpustat.json \n'],
    ]);
    await passTime(2 * GPU_QUERY_PERIOD_MS);
    expect(typed().slice(1)).toEqual(Array(3).fill(['stdin', GPU_QUERY_COMMAND]));
  });

  it('waits for the settings before opening a terminal', async () => {
    useSettingsStore.setState({ initialized: false });
    await start();
    expect(transport.requests).toEqual([]);
    await act(async () => {
      useSettingsStore.setState({ initialized: true });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(transport.sockets).toHaveLength(1);
  });

  it('shows a spinner until the first read, then one row per GPU', async () => {
    await start();
    openMenu();
    expect(within(menu()).getByRole('progressbar')).toBeInTheDocument();
    await openSocket();
    await passTime(GPU_QUERY_PERIOD_MS);
    await prints('gpustat --json > gpustat.json \r\n');
    const rows = within(menu()).getAllByRole('menuitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      '[0] NVIDIA A100-SXM4-80GB30°C0%4 / 81920MB',
      '[1] NVIDIA A100-SXM4-80GB31°C10%4 / 81920MB',
    ]);
  });

  it('chooses GPUs in the order clicked, a second click removes one', async () => {
    await start();
    await openSocket();
    await prints('$ ');
    expect(screen.getByTestId('picker-text')).toHaveTextContent('Choose GPUs');
    openMenu();
    const row = (name: RegExp) => within(menu()).getByRole('menuitem', { name });
    fireEvent.click(row(/^\[1\]/));
    fireEvent.click(row(/^\[0\]/));
    expect(chosen).toEqual(['1', '0']);
    expect(screen.getByTestId('picker-text')).toHaveTextContent('1, 0');
    expect(row(/^\[1\]/)).toHaveClass('Mui-selected');
    fireEvent.click(row(/^\[1\]/));
    expect(chosen).toEqual(['0']);
    expect(row(/^\[1\]/)).not.toHaveClass('Mui-selected');
  });

  it.each([
    { title: 'gpustat missing: the redirection leaves an empty file', file: '' },
    { title: 'no file at all', file: null },
    { title: 'a file that is not a GPU status', file: '{"gpus": "none"}' },
  ])(
    '$title: "GPUs Not Found" after three failed reads, the cycle goes on, a good read mends it',
    async ({ file }) => {
      statusFile = file;
      await start();
      await openSocket();
      openMenu();
      await passTime(GPU_QUERY_PERIOD_MS);
      await prints('bash: gpustat: command not found\r\n');
      await prints('$ ');
      expect(within(menu()).getByRole('progressbar')).toBeInTheDocument();
      await prints('$ ');
      expect(within(menu()).getByText(gpusNotFoundText)).toBeInTheDocument();
      expect(within(menu()).queryByRole('progressbar')).toBeNull();

      const before = typed().length;
      await passTime(GPU_QUERY_PERIOD_MS);
      expect(typed()).toHaveLength(before + 1);

      statusFile = twoGpus;
      await prints('$ ');
      expect(within(menu()).getAllByRole('menuitem')).toHaveLength(2);
    },
  );

  it('stops for good on "Error" in the output and deletes the status file', async () => {
    await start();
    await openSocket();
    openMenu();
    await passTime(GPU_QUERY_PERIOD_MS);
    await prints('NVMLError_LibraryNotFound: NVML Shared Library Not Found');
    expect(within(menu()).getByText(gpusNotFoundText)).toBeInTheDocument();
    expect(deletions()).toEqual(['/api/contents/gpustat.json']);
    const before = typed().length;
    await passTime(3 * GPU_QUERY_PERIOD_MS);
    await prints('$ ');
    expect(typed()).toHaveLength(before);
    expect(within(menu()).getByText(gpusNotFoundText)).toBeInTheDocument();
  });

  it('deletes its terminal and stops typing when it goes away', async () => {
    const view = await start();
    await openSocket();
    await passTime(GPU_QUERY_PERIOD_MS);
    const before = typed().length;
    view.unmount();
    await passTime(0);
    expect(deletions()).toEqual(['/api/terminals/7']);
    await passTime(3 * GPU_QUERY_PERIOD_MS);
    expect(typed()).toHaveLength(before);
  });

  it('says why when no terminal can be opened, and tries again when the menu opens again', async () => {
    terminalAnswer = jsonResponse(403, { message: 'Terminals are disabled' });
    await start();
    openMenu();
    expect(within(menu()).getByText(gpusNotFoundText)).toBeInTheDocument();
    expect(
      within(menu()).getByText(/Could not open a terminal.*Terminals are disabled/),
    ).toBeInTheDocument();
    expect(transport.sockets).toHaveLength(0);

    fireEvent.keyDown(menu(), { key: 'Escape' });
    terminalAnswer = jsonResponse(200, { name: '8', last_activity: '2024-01-01T00:00:00Z' });
    openMenu();
    await passTime(0);
    expect(transport.sockets.map((s) => s.url)).toEqual([
      `ws://gpu.local:8888/terminals/websocket/8`,
    ]);
  });

  it('gives up the spinner when the terminal never answers', async () => {
    await start();
    openMenu();
    await passTime(FIRST_STATUS_LIMIT_MS - 1);
    expect(within(menu()).getByRole('progressbar')).toBeInTheDocument();
    await passTime(1);
    expect(within(menu()).getByText(gpusNotFoundText)).toBeInTheDocument();
  });

  it('shows the given error text under the box', async () => {
    render(
      <TransportProvider transport={served}>
        <GpuPicker value={[]} onChange={() => {}} error="Choose at least one GPU" />
      </TransportProvider>,
    );
    await passTime(0);
    expect(screen.getByText('Choose at least one GPU')).toBeInTheDocument();
  });
});
