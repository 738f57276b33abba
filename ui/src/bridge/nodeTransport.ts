// The transport for Node (integration tests against a real Jupyter server): global fetch for HTTP
// and the ws package for terminal sockets.

import { getMaxListeners, setMaxListeners } from 'node:events';
import WebSocket from 'ws';
import type { SocketHandle, SocketHandlers, Transport, TransportRequest } from './transport';

/**
 * Node's fetch leaves its listener on the signal it is given until that signal is collected, and a
 * project reading passes one signal to thousands of reads (a warning past 1,500, and memory held
 * for as long as the reading lasts). Each request gets a signal of its own, tied to the caller's
 * only while the request runs; a reading's requests in flight together stay below the caller's
 * signal's listener warning.
 */
const LISTENERS_IN_FLIGHT = 64;

async function request(req: TransportRequest, signal?: AbortSignal) {
  if (signal && getMaxListeners(signal) < LISTENERS_IN_FLIGHT) {
    setMaxListeners(LISTENERS_IN_FLIGHT, signal);
  }
  const own = new AbortController();
  const forward = () => own.abort(signal?.reason);
  if (signal?.aborted) forward();
  else signal?.addEventListener('abort', forward, { once: true });
  try {
    const response = await fetch(req.url, {
      method: req.method,
      headers: req.headers,
      body: req.body,
      // As the host's client: the caller sees a redirect and decides whether to follow it.
      redirect: 'manual',
      signal: own.signal,
    });
    const headers: Record<string, string> = {};
    response.headers.forEach((value, name) => {
      headers[name.toLowerCase()] = value;
    });
    return { status: response.status, headers, body: await response.text() };
  } finally {
    signal?.removeEventListener('abort', forward);
  }
}

function openSocket(
  url: string,
  handlers: SocketHandlers,
  headers?: Record<string, string>,
): SocketHandle {
  const socket = new WebSocket(url, { headers });
  socket.on('open', () => handlers.onOpen());
  // Terminal frames are text; ws hands them over as one Buffer.
  socket.on('message', (data: Buffer) => handlers.onMessage(data.toString('utf8')));
  socket.on('error', (error: Error) => handlers.onError?.(error.message));
  socket.on('close', (code: number, reason: Buffer) => handlers.onClose?.(code, reason.toString()));
  return {
    send: (text) =>
      new Promise<void>((resolve, reject) => {
        if (socket.readyState !== WebSocket.OPEN) {
          reject(new Error(`The socket to ${url} is not open.`));
          return;
        }
        socket.send(text, (error) => (error ? reject(error) : resolve()));
      }),
    close: () => {
      socket.close();
      return Promise.resolve();
    },
  };
}

export const nodeTransport: Transport = { request, openSocket };
