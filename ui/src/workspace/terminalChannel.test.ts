import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TerminalRecord } from './jupyterClient';
import {
  getTerminal,
  objectInText,
  refreshTerminals,
  selectIdleTerminals,
  stdinFrame,
  type TerminalSocket,
  terminalSocketUrl,
} from './terminalChannel';
import { fakeTransport, jsonResponse } from '../bridge/testing/fakeTransport';
import type { Transport } from '../bridge/transport';
import type { ServerConnection } from './connection';

const day = 86_400_000;
const now = Date.parse('2024-06-02T12:00:00.000Z');

afterEach(() => {
  vi.restoreAllMocks();
});

function connection(serverUrl: string, transport: Transport): ServerConnection {
  return { serverUrl, transport };
}

describe('terminalSocketUrl', () => {
  it.each([
    ['http://gpu.local:8888', 'ws://gpu.local:8888/terminals/websocket/1'],
    ['https://gpu.example:443', 'wss://gpu.example:443/terminals/websocket/1'],
    ['HTTPS://gpu.example', 'wss://gpu.example/terminals/websocket/1'],
    ['http://10.0.0.5:8888', 'ws://10.0.0.5:8888/terminals/websocket/1'],
  ])('%s', (server, expected) => {
    expect(terminalSocketUrl(server, '1')).toBe(expected);
  });

  it.each([':', 'ftp://gpu.local', 'gpu.local:8888'])('refuses %s', (server) => {
    expect(() => terminalSocketUrl(server, '1')).toThrow(/not an http or https address/);
  });
});

describe('selectIdleTerminals', () => {
  const at = (offset: number) => new Date(now - offset).toISOString();
  it.each([
    { title: 'exactly the idle limit is kept', lastActivity: at(day), idle: false },
    { title: 'a moment longer is deleted', lastActivity: at(day + 1), idle: true },
    { title: 'a week is deleted', lastActivity: at(7 * day), idle: true },
    { title: 'recent is kept', lastActivity: at(1000), idle: false },
    { title: 'a clock ahead of ours is kept', lastActivity: at(-day), idle: false },
    { title: 'an unreadable time is kept', lastActivity: 'yesterday', idle: false },
    {
      title: 'offset notation is read as an instant',
      lastActivity: '2024-06-01T13:59:59+02:00',
      idle: true,
    },
  ])('$title', ({ lastActivity, idle }) => {
    const terminal = { name: '1', last_activity: lastActivity };
    expect(selectIdleTerminals([terminal], now)).toEqual(idle ? [terminal] : []);
  });
});

describe('refreshTerminals', () => {
  beforeEach(() => {
    vi.spyOn(Date, 'now').mockReturnValue(now);
  });

  it.each([
    { title: 'no terminals: nothing deleted', terminals: [], deleted: [] },
    {
      title: 'only the idle ones are deleted',
      terminals: [
        { name: '1', last_activity: new Date(now - day - 1).toISOString() },
        { name: '2', last_activity: new Date(now - day).toISOString() },
        { name: '3', last_activity: new Date(now - 2 * day).toISOString() },
      ],
      deleted: ['1', '3'],
    },
  ])(
    '$title',
    async ({ terminals, deleted }: { terminals: TerminalRecord[]; deleted: string[] }) => {
      const transport = fakeTransport((request) =>
        request.method === 'GET' ? jsonResponse(200, terminals) : jsonResponse(204, undefined),
      );
      await refreshTerminals(connection('http://gpu.local:8888', transport));
      const deletions = transport.requests.filter((request) => request.method === 'DELETE');
      expect(deletions.map((request) => request.url)).toEqual(
        deleted.map((name) => `http://gpu.local:8888/api/terminals/${name}`),
      );
    },
  );

  it('fails when a deletion fails, after all deletions were sent', async () => {
    const terminals = ['1', '2'].map((name) => ({ name, last_activity: '2020-01-01T00:00:00Z' }));
    const transport = fakeTransport((request) => {
      if (request.method === 'GET') return jsonResponse(200, terminals);
      return request.url.endsWith('/1')
        ? jsonResponse(404, { message: 'Terminal not found: 1' })
        : jsonResponse(204, undefined);
    });
    await expect(
      refreshTerminals(connection('http://gpu.local:8888', transport)),
    ).rejects.toMatchObject({ status: 404 });
    expect(transport.requests.filter((request) => request.method === 'DELETE')).toHaveLength(2);
  });
});

describe('getTerminal', () => {
  function setup() {
    return fakeTransport(() =>
      jsonResponse(200, { name: '42', last_activity: '2024-01-01T00:00:00Z' }),
    );
  }
  const server = 'https://gpu.example:8443';

  it('yields the name before the socket opens, then hands over the open socket', async () => {
    const transport = setup();
    const opened: TerminalSocket[] = [];
    const { name } = await getTerminal(connection(server, transport), {
      onopen: (socket) => opened.push(socket),
      onmessage: () => {},
    });
    expect(name).toBe('42');
    expect(transport.sockets.map((socket) => socket.url)).toEqual([
      'wss://gpu.example:8443/terminals/websocket/42',
    ]);
    expect(opened).toEqual([]);
    transport.sockets[0].handlers.onOpen();
    await opened[0].send(stdinFrame('ls\n'));
    expect(transport.sockets[0].sent).toEqual(['["stdin","ls\\n"]']);
  });

  it('hands over every frame without waiting for the previous handling', async () => {
    const transport = setup();
    const seen: string[] = [];
    let finishFirst = () => {};
    await getTerminal(connection(server, transport), {
      onopen: () => {},
      onmessage: (message) => {
        seen.push(message.data);
        return seen.length === 1
          ? new Promise<void>((resolve) => (finishFirst = resolve))
          : undefined;
      },
    });
    const { onMessage } = transport.sockets[0].handlers;
    onMessage('["stdout","a"]');
    onMessage('["stdout","b"]');
    expect(seen).toEqual(['["stdout","a"]', '["stdout","b"]']);
    finishFirst();
  });

  it('keeps delivering after a handler fails', async () => {
    const transport = setup();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    await getTerminal(connection(server, transport), {
      onopen: () => {},
      onmessage: (message) => {
        seen.push(message.data);
        if (seen.length === 1) throw new Error('sync failure');
        return Promise.reject(new Error('async failure'));
      },
    });
    const { onMessage } = transport.sockets[0].handlers;
    onMessage('1');
    onMessage('2');
    onMessage('3');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(seen).toEqual(['1', '2', '3']);
    expect(errors).toHaveBeenCalledTimes(3);
  });

  it('creates no terminal when no socket could reach it', async () => {
    const transport = setup();
    const handlers = { onopen: () => {}, onmessage: () => {} };
    await expect(getTerminal(connection('ftp://gpu.example', transport), handlers)).rejects.toThrow(
      /not an http or https address/,
    );
    expect(transport.requests).toEqual([]);
  });

  it('opens no socket when the terminal cannot be created', async () => {
    const transport = fakeTransport(() => jsonResponse(403, { message: 'Forbidden' }));
    const handlers = { onopen: () => {}, onmessage: () => {} };
    await expect(
      getTerminal(connection('http://gpu.local:8888', transport), handlers),
    ).rejects.toMatchObject({
      status: 403,
    });
    expect(transport.sockets).toEqual([]);
  });
});

describe('objectInText', () => {
  it.each([
    { text: '{"Version": "1.2.0"}\r\n', expected: { Version: '1.2.0' } },
    { text: 'prompt$ {"a": 1} tail {"b": 2}', expected: { a: 1 } },
    { text: 'x {"a": 1', expected: undefined },
    { text: '} {', expected: undefined },
    { text: 'no braces', expected: undefined },
    { text: '{not json}', expected: undefined },
    { text: '{"a": {"b": 1}}', expected: undefined },
    { text: '', expected: undefined },
  ])('$text', ({ text, expected }) => {
    expect(objectInText(text)).toEqual(expected);
  });
});

describe('stdinFrame', () => {
  it.each([
    ['ls\n', '["stdin","ls\\n"]'],
    [
      'python - <<\'EOF\'\nprint("a\\b")\nEOF\n',
      '["stdin","python - <<\'EOF\'\\nprint(\\"a\\\\b\\")\\nEOF\\n"]',
    ],
  ])('%j', (text, expected) => {
    expect(stdinFrame(text)).toBe(expected);
    expect(JSON.parse(stdinFrame(text))).toEqual(['stdin', text]);
  });
});
