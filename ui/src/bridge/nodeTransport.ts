// The transport for Node (integration tests against a real Jupyter server): global fetch for HTTP
// and the ws package for terminal sockets.

import WebSocket from 'ws';
import type { SocketHandle, SocketHandlers, Transport, TransportRequest } from './transport';

async function request(req: TransportRequest, signal?: AbortSignal) {
  const response = await fetch(req.url, {
    method: req.method,
    headers: req.headers,
    body: req.body,
    // As the host's client: the caller sees a redirect and decides whether to follow it.
    redirect: 'manual',
    signal,
  });
  const headers: Record<string, string> = {};
  response.headers.forEach((value, name) => {
    headers[name.toLowerCase()] = value;
  });
  return { status: response.status, headers, body: await response.text() };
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
