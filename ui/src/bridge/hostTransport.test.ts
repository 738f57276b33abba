import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostApi, HttpRequest, SocketNotice } from './hostApi';
import { hostTransport } from './hostTransport';

interface FakeNet {
  net: HostApi['net'];
  sent: [number, string][];
  notify: (notice: SocketNotice) => void;
  openSocket: (id: number) => void;
  failOpen: (message: string) => void;
}

function installHost(): FakeNet {
  let notify: (notice: SocketNotice) => void = () => {};
  let settle: { resolve: (id: number) => void; reject: (error: Error) => void } | undefined;
  const sent: [number, string][] = [];
  const net: HostApi['net'] = {
    request: (request: HttpRequest) =>
      Promise.resolve({
        status: 201,
        headers: { 'x-echo': request.url },
        body: request.body ?? '',
      }),
    wsOpen: (_url, onNotice) => {
      notify = onNotice;
      return new Promise<number>((resolve, reject) => {
        settle = { resolve, reject };
      });
    },
    wsSend: (id, text) => {
      sent.push([id, text]);
      return Promise.resolve();
    },
    wsClose: () => Promise.resolve(),
    setCertificatePins: () => Promise.resolve(),
    certificate: () => Promise.resolve(null),
  };
  vi.stubGlobal('window', { __host: { net } });
  return {
    net,
    sent,
    notify: (notice) => notify(notice),
    openSocket: (id) => settle?.resolve(id),
    failOpen: (message) => settle?.reject(new Error(message)),
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('hostTransport', () => {
  it('passes requests to the host as they are', async () => {
    installHost();
    const request = { method: 'PUT', url: 'http://h/api/contents/a', body: '{"type":"directory"}' };
    expect(await hostTransport.request(request)).toEqual({
      status: 201,
      headers: { 'x-echo': 'http://h/api/contents/a' },
      body: '{"type":"directory"}',
    });
  });

  it('delivers notices and holds sends until the host has named the socket', async () => {
    const host = installHost();
    const seen: string[] = [];
    const socket = hostTransport.openSocket('ws://h/terminals/websocket/1', {
      onOpen: () => seen.push('open'),
      onMessage: (data) => seen.push(`message ${data}`),
      onError: (message) => seen.push(`error ${message}`),
      onClose: (code, reason) => seen.push(`close ${code} ${reason}`),
    });
    // The open notice may come before the reply that carries the socket id.
    host.notify({ type: 'open' });
    const sending = socket.send('["stdin","ls\\n"]');
    expect(host.sent).toEqual([]);
    host.openSocket(7);
    await sending;
    host.notify({ type: 'message', data: '["stdout","x"]' });
    host.notify({ type: 'error', message: 'reset' });
    host.notify({ type: 'close', code: 1006, reason: '' });
    expect(host.sent).toEqual([[7, '["stdin","ls\\n"]']]);
    expect(seen).toEqual(['open', 'message ["stdout","x"]', 'error reset', 'close 1006 ']);
  });

  it('reports a socket the host could not open, and fails its sends', async () => {
    const host = installHost();
    const errors: string[] = [];
    const socket = hostTransport.openSocket('ws://h/x', {
      onOpen: () => {},
      onMessage: () => {},
      onError: (message) => errors.push(message),
    });
    host.failOpen('invalid address');
    await expect(socket.send('x')).rejects.toThrow('invalid address');
    expect(errors).toEqual(['invalid address']);
  });

  it('fails clearly outside the app', async () => {
    vi.stubGlobal('window', {});
    await expect(hostTransport.request({ method: 'GET', url: 'http://h' })).rejects.toThrow(
      /host bridge/,
    );
  });
});
