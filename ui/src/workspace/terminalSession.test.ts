import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeTransport, fakeTransport, jsonResponse } from '../bridge/testing/fakeTransport';
import type { Transport, TransportRequest } from '../bridge/transport';
import {
  openTerminalSession,
  stdoutOf,
  type TerminalFailure,
  terminalPreamble,
  type TerminalSessionOptions,
} from './terminalSession';

let transport: FakeTransport;
/** Set to hold the creation of the terminal until called. */
let gate: Promise<void> | null;

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  gate = null;
  transport = fakeTransport((request: TransportRequest) => {
    if (request.method === 'POST') {
      const answer = jsonResponse(200, { name: '5', last_activity: '' });
      return gate ? gate.then(() => answer) : answer;
    }
    return jsonResponse(204, undefined);
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const open = (options: Partial<TerminalSessionOptions> = {}) =>
  openTerminalSession(
    { serverUrl: 'http://gpu.local:8888', transport },
    { label: 'test', ...options },
  );
const typed = () => transport.sockets[0].sent.map((frame) => (JSON.parse(frame) as string[])[1]);
const deleted = () =>
  transport.requests
    .filter((request) => request.method === 'DELETE')
    .map((request) => new URL(request.url).pathname);
const failureOf = async (promise: Promise<unknown>): Promise<TerminalFailure> =>
  promise.then(
    () => {
      throw new Error('resolved');
    },
    (error: { failure: TerminalFailure }) => error.failure,
  );

describe('terminalPreamble', () => {
  /** What a POSIX shell run from `cwd` with `env` makes of the preamble, then of `probe`. */
  const runIn = (cwd: string, env: Record<string, string>, preamble: string, probe: string) =>
    execFileSync('/bin/sh', ['-c', `${preamble}${probe}`], {
      cwd,
      env: { PATH: '/usr/bin:/bin', HISTFILE: '/dev/null', ...env },
      encoding: 'utf8',
    });

  it('turns the history off and goes to the served folder, whatever its name', () => {
    const base = mkdtempSync(join(tmpdir(), 'preamble-'));
    try {
      const served = join(base, `it's served $HOME \`x\``);
      const started = join(base, 'home');
      mkdirSync(served);
      mkdirSync(started);
      const probe = 'printf "%s|%s|%s" "$(pwd)" "${HISTFILE-unset}" "${TMOUT-}"';
      expect(runIn(started, { JUPYTER_SERVER_ROOT: served }, terminalPreamble(), probe)).toBe(
        `${served}|unset|`,
      );
      expect(runIn(started, { JUPYTER_SERVER_ROOT: served }, terminalPreamble(60), probe)).toBe(
        `${served}|unset|60`,
      );
      // A server that does not say which folder it serves: the terminal stays where it started.
      expect(runIn(started, {}, terminalPreamble(), probe)).toBe(`${started}|unset|`);
    } finally {
      rmSync(base, { recursive: true, force: true });
    }
  });
});

describe('openTerminalSession', () => {
  it('types the preamble first, is ready with the name, then types and hears frames', async () => {
    const frames: string[] = [];
    const session = open({ idleLogoutSeconds: 10, onFrame: (frame) => frames.push(frame) });
    await settle();
    expect(transport.sockets.map((socket) => socket.url)).toEqual([
      'ws://gpu.local:8888/terminals/websocket/5',
    ]);
    transport.sockets[0].handlers.onOpen();
    await expect(session.ready).resolves.toBe('5');
    await session.type('echo hi\n');
    expect(typed()).toEqual([terminalPreamble(10), 'echo hi\n']);
    transport.sockets[0].handlers.onMessage('["stdout", "hi\\r\\n"]');
    expect(frames).toEqual(['["stdout", "hi\\r\\n"]']);
  });

  it('deletes its terminal on dispose, once, and hears nothing after', async () => {
    const onFrame = vi.fn();
    const onClose = vi.fn();
    const session = open({ onFrame, onClose });
    await settle();
    transport.sockets[0].handlers.onOpen();
    await session.ready;
    session.dispose();
    session.dispose();
    await settle();
    expect(deleted()).toEqual(['/api/terminals/5']);
    transport.sockets[0].handlers.onMessage('late');
    transport.sockets[0].handlers.onClose?.(1000, '');
    expect(onFrame).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(await failureOf(session.type('x\n'))).toEqual({ kind: 'disposed' });
  });

  it('leaves its terminal running on detach', async () => {
    const session = open();
    await settle();
    session.detach();
    await settle();
    expect(deleted()).toEqual([]);
  });

  it('deletes a terminal that exists only after the session was disposed, typing nothing', async () => {
    let create = () => {};
    gate = new Promise((resolve) => (create = resolve));
    const session = open();
    session.dispose();
    create();
    await settle();
    expect(deleted()).toEqual(['/api/terminals/5']);
    transport.sockets[0]?.handlers.onOpen();
    await settle();
    expect(transport.sockets[0]?.sent ?? []).toEqual([]);
    expect(await failureOf(session.ready)).toEqual({ kind: 'disposed' });
  });

  it.each([
    { code: 1000, reason: '' },
    { code: 1011, reason: 'terminal gone' },
    { code: 1006, reason: '' },
  ])('reports a close with the code received ($code)', async ({ code, reason }) => {
    const onClose = vi.fn();
    const session = open({ onClose });
    await settle();
    transport.sockets[0].handlers.onOpen();
    await session.ready;
    transport.sockets[0].handlers.onClose?.(code, reason);
    expect(onClose).toHaveBeenCalledExactlyOnceWith(code, reason);
    expect(await failureOf(session.type('x\n'))).toEqual({
      kind: 'closed',
      code,
      reason,
    });
  });

  it('fails to be ready when no terminal can be made, opening no socket', async () => {
    transport = fakeTransport(() => jsonResponse(403, { message: 'Forbidden' }));
    const failure = await failureOf(open().ready);
    expect(failure.kind).toBe('create');
    expect(failure.kind === 'create' && failure.reason).toMatch(/403.*Forbidden/);
    expect(transport.sockets).toEqual([]);
  });

  it.each([
    {
      what: 'the socket fails',
      breaks: (handlers: FakeTransport['sockets'][number]['handlers']) => {
        handlers.onError?.('connection reset');
        handlers.onClose?.(1006, 'connection reset');
      },
      failure: { kind: 'socket', message: 'connection reset' },
    },
    {
      what: 'the socket closes',
      breaks: (handlers: FakeTransport['sockets'][number]['handlers']) =>
        handlers.onClose?.(1011, 'gone'),
      failure: { kind: 'closed', code: 1011, reason: 'gone' },
    },
  ])('fails to be ready, with the first cause, when $what before it opened', async (row) => {
    const session = open();
    await settle();
    row.breaks(transport.sockets[0].handlers);
    expect(await failureOf(session.ready)).toEqual(row.failure);
  });

  it('fails to be ready when the preamble cannot be typed', async () => {
    const refusing: Transport = {
      ...transport,
      openSocket: (url, handlers, headers) => ({
        ...transport.openSocket(url, handlers, headers),
        send: () => Promise.reject(new Error('no such socket')),
      }),
    };
    const session = openTerminalSession(
      { serverUrl: 'http://gpu.local:8888', transport: refusing },
      { label: 'test' },
    );
    await settle();
    transport.sockets[0].handlers.onOpen();
    expect(await failureOf(session.ready)).toEqual({ kind: 'send', reason: 'no such socket' });
  });

  it('fails to be ready when the socket does not open in time, and types nothing later', async () => {
    vi.useFakeTimers();
    const session = open({ openLimitMs: 15_000 });
    const failure = failureOf(session.ready);
    await vi.waitFor(() => expect(transport.sockets).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await failure).toEqual({ kind: 'openTimeout', limitMs: 15_000 });
    transport.sockets[0].handlers.onOpen();
    await vi.advanceTimersByTimeAsync(0);
    expect(transport.sockets[0].sent).toEqual([]);
  });
});

describe('stdoutOf', () => {
  it.each([
    { frame: '["stdout","{\\"Version\\": \\"1.2.0\\"}\\r\\n"]', text: '{"Version": "1.2.0"}\r\n' },
    { frame: '["stdout"]', text: '' },
    { frame: '["stdout", 5]', text: '' },
    { frame: '{"0":"stdout","1":"{}"}', text: '' },
    { frame: 'not json at all {"a":1}', text: '' },
    { frame: '["setup",{}]', text: '' },
    { frame: '["disconnect", 1]', text: '' },
  ])('$frame', ({ frame, text }) => {
    expect(stdoutOf(frame)).toBe(text);
  });
});
