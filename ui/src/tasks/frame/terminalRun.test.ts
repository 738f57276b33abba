import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  fakeTransport,
  jsonResponse,
  type FakeTransport,
} from '../../bridge/testing/fakeTransport';
import { RUN_END_COMMAND } from './runOutput';
import { HISTORY_OFF, runInTerminal, SOCKET_OPEN_LIMIT_MS } from './terminalRun';

const created = { name: '7', last_activity: '2024-01-01T00:00:00Z' };
const text = "python - <<'EOF'\nprint('hi')\nEOF\n";

function server(respond = () => jsonResponse(200, created)): FakeTransport {
  return fakeTransport(respond);
}

function start(transport: FakeTransport, onSuccess = vi.fn()) {
  const onOutput = vi.fn();
  const onLost = vi.fn();
  const run = runInTerminal({
    connection: { serverUrl: 'http://gpu:8888', transport },
    text,
    successMarker: 'The folder has been created.',
    onSuccess,
    onOutput,
    onLost,
  });
  return { run, onSuccess, onOutput, onLost };
}

async function socketOf(transport: FakeTransport) {
  await vi.waitFor(() => expect(transport.sockets).toHaveLength(1));
  return transport.sockets[0];
}

afterEach(() => {
  vi.useRealTimers();
});

describe('runInTerminal', () => {
  it('turns the history off, types the script as one message, then its end report, and reports every marker', async () => {
    const transport = server();
    const { run, onSuccess, onOutput } = start(transport);
    const socket = await socketOf(transport);
    socket.handlers.onOpen();

    await expect(run).resolves.toMatchObject({ name: '7' });
    await vi.waitFor(() => expect(socket.sent).toHaveLength(3));
    expect(socket.sent).toEqual([
      JSON.stringify(['stdin', HISTORY_OFF]),
      JSON.stringify(['stdin', text]),
      JSON.stringify(['stdin', RUN_END_COMMAND]),
    ]);
    socket.handlers.onMessage('["stdout", "working\\r\\n"]');
    socket.handlers.onMessage('["stdout", "The folder has been created.\\r\\n"]');
    expect(onSuccess).toHaveBeenCalledOnce();
    socket.handlers.onMessage('["setup", {}]');
    socket.handlers.onMessage('not json');
    expect(onOutput.mock.calls.map(([frame]) => frame as string)).toEqual([
      'working\r\n',
      'The folder has been created.\r\n',
      '',
      '',
    ]);
  });

  it('hears a marker the terminal cut across frames', async () => {
    const transport = server();
    const { run, onSuccess, onOutput } = start(transport);
    const socket = await socketOf(transport);
    socket.handlers.onOpen();
    await run;
    for (const piece of ['The fold', 'er has been crea', 'ted.\r\n$ ']) {
      socket.handlers.onMessage(JSON.stringify(['stdout', piece]));
    }
    expect(onSuccess).toHaveBeenCalledOnce();
    expect(onOutput.mock.calls.join('')).toBe('The folder has been created.\r\n$ ');
  });

  it("fails with the server's answer when no terminal can be made, opening no socket", async () => {
    const transport = server(() => jsonResponse(403, { message: 'Forbidden' }));
    const { run } = start(transport);
    await expect(run).rejects.toThrow(/A server terminal could not be created: .*403.*Forbidden/);
    expect(transport.sockets).toEqual([]);
  });

  it.each([
    [
      'a socket error',
      (handlers: FakeTransport['sockets'][number]['handlers']) =>
        handlers.onError?.('connection reset'),
      /connection failed: connection reset/,
    ],
    [
      'a socket closed by the server',
      (handlers: FakeTransport['sockets'][number]['handlers']) =>
        handlers.onClose?.(1011, 'terminal gone'),
      /closed before the script was typed \(code 1011: terminal gone\)/,
    ],
  ])('fails on %s before the script was typed', async (_, breakSocket, message) => {
    const transport = server();
    const { run } = start(transport);
    breakSocket((await socketOf(transport)).handlers);
    await expect(run).rejects.toThrow(message);
  });

  it('fails when the socket does not open in time', async () => {
    vi.useFakeTimers();
    const transport = server();
    const { run } = start(transport);
    const failure = expect(run).rejects.toThrow(/did not open within 15 s/);
    await vi.waitFor(() => expect(transport.sockets).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(SOCKET_OPEN_LIMIT_MS);
    await failure;
  });

  it.each([
    [
      'closes without a close frame',
      (handlers: FakeTransport['sockets'][number]['handlers']) => handlers.onClose?.(1006, ''),
      'the connection to its terminal closed (code 1006)',
    ],
    [
      'is closed by the server',
      (handlers: FakeTransport['sockets'][number]['handlers']) =>
        handlers.onClose?.(1011, 'terminal gone'),
      'the connection to its terminal closed (code 1011: terminal gone)',
    ],
    [
      'fails, and then closes',
      (handlers: FakeTransport['sockets'][number]['handlers']) => {
        handlers.onError?.('connection reset');
        handlers.onClose?.(1006, '');
      },
      'the connection to its terminal failed (connection reset)',
    ],
  ])('reports once a socket that %s after the script was typed', async (_, breakSocket, why) => {
    const transport = server();
    const { run, onLost } = start(transport);
    const socket = await socketOf(transport);
    socket.handlers.onOpen();
    await run;
    breakSocket(socket.handlers);
    expect(onLost.mock.calls).toEqual([[why]]);
  });
});
