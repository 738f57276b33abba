import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
  type Responder,
} from '../../bridge/testing/fakeTransport';
import { TransportProvider } from '../../workspace/connectionContext';
import { useSettingsStore } from '../../workspace/settingsStore';
import { TaskFrame } from './TaskFrame';

let host: FakeHost;
let closed: string[];
let focused: string[];

const terminal = { name: '9', last_activity: new Date().toISOString() };
const plan = {
  runs: [
    {
      text: "python - <<'EOF'\nprint(1)\nEOF\n",
      select: { path: 'demo/Trained models/run', task: 'train' as const },
    },
  ],
};

function answering(createTerminal: Responder): FakeTransport {
  return fakeTransport((request) => {
    if (request.method === 'GET') return jsonResponse(200, []);
    return createTerminal(request);
  });
}

function showFrame(transport: FakeTransport) {
  render(
    <TransportProvider transport={transport}>
      <TaskFrame task="train" runEnabled prepareRun={() => plan}>
        <p>form</p>
      </TaskFrame>
    </TransportProvider>,
  );
}

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function eventNames(): string[] {
  return host.emitted.map((event) => event.name);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  closed = [];
  focused = [];
  host.api.window = {
    ...host.api.window,
    label: 'Train',
    close: (label) => {
      closed.push(label);
      return Promise.resolve();
    },
    focus: (label) => {
      focused.push(label);
      return Promise.resolve();
    },
  };
  useSettingsStore.setState({ config: { jupyterIp: 'http://gpu', jupyterPort: '8888' } });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__host;
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
});

describe('TaskFrame run', () => {
  it('cleans up idle terminals as it opens', async () => {
    const transport = answering(() => jsonResponse(200, terminal));
    showFrame(transport);
    await pass(0);
    expect(transport.requests.map((r) => `${r.method} ${r.url}`)).toEqual([
      'GET http://gpu:8888/api/terminals',
    ]);
  });

  it('tells the main window about the new model 500 ms after the marker, then closes', async () => {
    const transport = answering(() => jsonResponse(200, terminal));
    showFrame(transport);
    await pass(0);
    fireEvent.click(screen.getByRole('button', { name: 'Run' }));
    await vi.waitFor(() => expect(transport.sockets).toHaveLength(1));
    const socket = transport.sockets[0];
    await act(async () => {
      socket.handlers.onOpen();
      await Promise.resolve();
    });
    await pass(0);
    expect(socket.sent).toHaveLength(2);

    socket.handlers.onMessage('["stdout","The folder has been created.\\r\\n"]');
    await pass(0);
    expect(eventNames()).toEqual(['refresh-contents']);
    await pass(499);
    expect(closed).toEqual([]);
    await pass(1);
    expect(host.emitted.at(-1)).toEqual({
      name: 'change-selected-model',
      payload: { path: 'demo/Trained models/run', task: 'train' },
    });
    expect(focused).toEqual(['main']);
    expect(closed).toEqual(['Train']);
  });

  it('closes 15 s after the script was typed when no marker comes, with no events', async () => {
    const transport = answering(() => jsonResponse(200, terminal));
    showFrame(transport);
    await pass(0);
    fireEvent.click(screen.getByRole('button', { name: 'Run' }));
    await vi.waitFor(() => expect(transport.sockets).toHaveLength(1));
    await act(async () => {
      transport.sockets[0].handlers.onOpen();
      await Promise.resolve();
    });
    await pass(14_999);
    expect(closed).toEqual([]);
    await pass(1);
    expect(closed).toEqual(['Train']);
    expect(eventNames()).toEqual([]);
  });

  it('stays open and says why when no terminal can be made', async () => {
    const transport = answering(() => jsonResponse(500, { message: 'Terminals are disabled' }));
    showFrame(transport);
    await pass(0);
    fireEvent.click(screen.getByRole('button', { name: 'Run' }));
    await pass(0);
    await pass(0);
    expect(screen.getByTestId('run-failure')).toHaveTextContent(
      /A server terminal could not be created: .*500.*Terminals are disabled/,
    );
    await pass(20_000);
    expect(closed).toEqual([]);
    expect(screen.getByRole('button', { name: 'Run' })).toBeEnabled();
  });
});
