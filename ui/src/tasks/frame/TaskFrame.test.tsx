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
    expect(socket.sent).toHaveLength(3);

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

  async function runWithOpenSocket() {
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
    return socket;
  }

  const frame = (text: string) => JSON.stringify(['stdout', text]);
  const scriptEcho = "python - <<'EOF'\r\n> print(1)\r\n> EOF\r\n";

  it('stays open with the last lines of a script that ended before its marker, Run enabled again', async () => {
    const socket = await runWithOpenSocket();
    socket.handlers.onMessage(frame(scriptEcho));
    socket.handlers.onMessage(
      frame('Traceback (most recent call last):\r\nFileExistsError: x already exists\r\n'),
    );
    socket.handlers.onMessage(frame('halyard-run-ended:1\r\n$ '));
    await pass(0);
    const problem = screen.getByTestId('run-problems');
    expect(problem).toHaveTextContent(
      'The run ended with exit status 1 before it made its output.',
    );
    expect(problem).toHaveTextContent('FileExistsError: x already exists');
    expect(problem).not.toHaveTextContent('print(1)');
    expect(screen.getByRole('button', { name: 'Run' })).toBeEnabled();
    await pass(20_000);
    expect(closed).toEqual([]);
    expect(eventNames()).toEqual([]);
  });

  it.each([
    ['closes with no close frame', 'the connection to its terminal closed (code 1006)'],
    ['fails', 'the connection to its terminal failed (reset)'],
  ])(
    'stays open and says the run may not have started when the socket %s before anything came back',
    async (how, why) => {
      const socket = await runWithOpenSocket();
      if (how === 'fails') socket.handlers.onError?.('reset');
      socket.handlers.onClose?.(1006, '');
      await pass(0);
      expect(screen.getByTestId('run-problems')).toHaveTextContent(
        `The run may not have started: ${why} before anything came back from it.`,
      );
      await pass(20_000);
      expect(closed).toEqual([]);
      expect(screen.getByRole('button', { name: 'Run' })).toBeEnabled();
    },
  );

  it('waits past 15 s, with the window usable, for a run that printed but made nothing yet', async () => {
    const socket = await runWithOpenSocket();
    socket.handlers.onMessage(frame(`${scriptEcho}Signing in\r\n`));
    await pass(15_000);
    expect(closed).toEqual([]);
    expect(screen.getByTestId('run-waiting')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Run' })).toBeDisabled();
    socket.handlers.onMessage(frame('The folder has been created.\r\n'));
    await pass(500);
    expect(closed).toEqual(['Train']);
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
