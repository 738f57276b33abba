import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
} from '../../bridge/testing/fakeTransport';
import type { TransportRequest } from '../../bridge/transport';
import { terminalPreamble } from '../../workspace/terminalSession';
import {
  readVersion,
  startVersionQuery,
  VERSION_COMMAND,
  VERSION_SHELL_TIMEOUT_S,
} from './packageVersion';

const frame = (text: string) => JSON.stringify(['stdout', text]);

describe('readVersion', () => {
  it('reads the line holding the JSON object', () => {
    expect(readVersion('{"Version": "1.4.2"}')).toBe('1.4.2');
    expect(readVersion('noise {"Version":"2.0.0rc1"} more } text')).toBe('2.0.0rc1');
  });

  it('ignores the echo of the typed command, prompts and text that does not parse', () => {
    expect(readVersion(VERSION_COMMAND)).toBeUndefined();
    // The echo as the terminal sends it back: bracketed paste, and wrapped anywhere.
    const echoed = `\u001b[?2004h$ ${VERSION_COMMAND.trimEnd()}`;
    for (let cut = 0; cut < echoed.length; cut += 1) {
      expect(readVersion(echoed.slice(cut))).toBeUndefined();
    }
    expect(readVersion('root@gpu:/workspace# ')).toBeUndefined();
    expect(readVersion('{ not json')).toBeUndefined();
    expect(readVersion('{"Version": ""}')).toBeUndefined();
    expect(readVersion('{"Version": 1.4}')).toBeUndefined();
  });

  it('types one command that runs pip show, keeps the Version line and prints it as JSON', () => {
    expect(VERSION_COMMAND).toContain('pip show halyard');
    expect(VERSION_COMMAND).toContain('grep Version');
    expect(VERSION_COMMAND.endsWith('\n')).toBe(true);
    expect(VERSION_COMMAND.indexOf('\n')).toBe(VERSION_COMMAND.length - 1);
  });
});

describe('startVersionQuery', () => {
  let transport: FakeTransport;
  let gate: Promise<void> | null;
  const connection = () => ({ serverUrl: 'http://gpu.local:8888', transport });
  const deleted = () =>
    transport.requests
      .filter((request) => request.method === 'DELETE')
      .map((request) => new URL(request.url).pathname);

  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    gate = null;
    transport = fakeTransport((request: TransportRequest) => {
      if (request.method === 'POST') {
        const answer = jsonResponse(200, { name: '4', last_activity: '' });
        return gate ? gate.then(() => answer) : answer;
      }
      return jsonResponse(204, undefined);
    });
  });

  afterEach(() => {
    vi.restoreAllMocks();
  });

  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('types the command behind the preamble once the terminal is open, reports the version, deletes the terminal', async () => {
    const versions: string[] = [];
    startVersionQuery(connection(), (version) => versions.push(version));
    await settle();
    const [socket] = transport.sockets;
    expect(socket.url).toBe('ws://gpu.local:8888/terminals/websocket/4');
    socket.handlers.onOpen();
    await settle();
    expect(socket.sent).toEqual([
      JSON.stringify(['stdin', terminalPreamble(VERSION_SHELL_TIMEOUT_S)]),
      JSON.stringify(['stdin', VERSION_COMMAND]),
    ]);

    socket.handlers.onMessage(frame(VERSION_COMMAND));
    expect(versions).toEqual([]);
    expect(deleted()).toEqual([]);

    socket.handlers.onMessage(frame('{"Version": "1.4.2"}\r\n'));
    socket.handlers.onMessage(frame('{"Version": "9.9.9"}\r\n'));
    await settle();
    expect(versions).toEqual(['1.4.2']);
    expect(deleted()).toEqual(['/api/terminals/4']);
  });

  it.each([
    ['cut across frames', ['{"Vers', 'ion": "1.4', '.2"}\r', '\n$ ']],
    [
      'in one frame behind the echo',
      [`$ ${VERSION_COMMAND.trimEnd()}\r\n{"Version": "1.4.2"}\r\n`],
    ],
  ])('reads a version line %s', async (_, texts) => {
    const versions: string[] = [];
    startVersionQuery(connection(), (version) => versions.push(version));
    await settle();
    const [socket] = transport.sockets;
    socket.handlers.onOpen();
    for (const text of texts) socket.handlers.onMessage(frame(text));
    expect(versions).toEqual(['1.4.2']);
  });

  it('deletes the terminal when the page goes away before the version came', async () => {
    const versions: string[] = [];
    const query = startVersionQuery(connection(), (version) => versions.push(version));
    await settle();
    query.stop();
    await settle();
    expect(deleted()).toEqual(['/api/terminals/4']);
    transport.sockets[0].handlers.onMessage(frame('{"Version": "1.4.2"}'));
    expect(versions).toEqual([]);
    query.stop();
    await settle();
    expect(deleted()).toHaveLength(1);
  });

  it('deletes a terminal whose creation ends after the page went away, and types nothing', async () => {
    let open = () => {};
    gate = new Promise((resolve) => {
      open = resolve;
    });
    const query = startVersionQuery(connection(), () => {});
    query.stop();
    open();
    await settle();
    expect(deleted()).toEqual(['/api/terminals/4']);
    transport.sockets[0]?.handlers.onOpen();
    expect(transport.sockets[0]?.sent ?? []).toEqual([]);
  });

  it('says nothing when no terminal can be made', async () => {
    transport = fakeTransport(() => jsonResponse(403, { message: 'Terminals are disabled' }));
    const versions: string[] = [];
    startVersionQuery(connection(), (version) => versions.push(version));
    await settle();
    expect(versions).toEqual([]);
    expect(transport.sockets).toEqual([]);
  });
});
