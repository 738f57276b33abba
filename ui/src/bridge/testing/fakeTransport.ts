// A scripted stand-in for the host's HTTP client, for pure unit tests of the Jupyter client.

import type {
  SocketHandle,
  SocketHandlers,
  Transport,
  TransportRequest,
  TransportResponse,
} from '../transport';

export type Responder = (
  request: TransportRequest,
  signal?: AbortSignal,
) => TransportResponse | Promise<TransportResponse>;

export interface FakeSocket {
  url: string;
  /** Sent with the handshake. */
  headers?: Record<string, string>;
  handlers: SocketHandlers;
  sent: string[];
}

export interface FakeTransport extends Transport {
  requests: TransportRequest[];
  sockets: FakeSocket[];
}

export function jsonResponse(status: number, body: unknown): TransportResponse {
  return {
    status,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? '' : JSON.stringify(body),
  };
}

export function fakeTransport(respond: Responder): FakeTransport {
  const requests: TransportRequest[] = [];
  const sockets: FakeSocket[] = [];
  return {
    requests,
    sockets,
    request: async (request, signal) => {
      requests.push(request);
      return respond(request, signal);
    },
    openSocket: (url, handlers, headers): SocketHandle => {
      const socket: FakeSocket = { url, handlers, sent: [], ...(headers ? { headers } : {}) };
      sockets.push(socket);
      return {
        send: (text) => {
          socket.sent.push(text);
          return Promise.resolve();
        },
        close: () => Promise.resolve(),
      };
    },
  };
}

/** A folder is an object of children; a file is its text. */
export type FakeTree = { [name: string]: FakeTree | string };

function entry(
  path: string,
  node: FakeTree | string,
  withContent: boolean,
): Record<string, unknown> {
  const name = path.split('/').pop() ?? '';
  const created = '2024-01-01T00:00:00Z';
  if (typeof node === 'string') {
    const mimetype = name.endsWith('.json') ? 'application/json' : 'text/plain';
    return { name, path, type: 'file', created, mimetype, content: withContent ? node : null };
  }
  const content = withContent
    ? Object.entries(node).map(([child, value]) =>
        entry(path === '' ? child : `${path}/${child}`, value, false),
      )
    : null;
  return { name, path, type: 'directory', created, mimetype: null, content };
}

/** Answers contents reads the way Jupyter does, from an in-memory tree. */
export function contentsResponder(root: FakeTree): Responder {
  return (request) => {
    const url = new URL(request.url);
    const prefix = '/api/contents';
    if (request.method !== 'GET' || !url.pathname.startsWith(prefix)) {
      return jsonResponse(405, { message: 'not supported by the fake' });
    }
    const encoded = url.pathname.slice(prefix.length).replace(/^\//, '');
    // Segment by segment, as the server reads it: an encoded "/" stays part of a name.
    const parts = encoded === '' ? [] : encoded.split('/').map(decodeURIComponent);
    const path = parts.join('/');
    let node: FakeTree | string = root;
    for (const part of parts) {
      const next: FakeTree | string | undefined = typeof node === 'string' ? undefined : node[part];
      if (next === undefined) {
        return jsonResponse(404, { message: `file or directory does not exist: '${path}'` });
      }
      node = next;
    }
    return jsonResponse(200, entry(path, node, true));
  };
}

export interface SwitchableTransport extends Transport {
  /** Sends every later call to `transport`. */
  install: (transport: Transport) => void;
}

/**
 * A transport that passes each call to the one installed last, so that a test can render a screen
 * once and change what the server answers afterwards. Until something is installed every call
 * fails as if no server answered.
 */
export function switchableTransport(): SwitchableTransport {
  let current: Transport | null = null;
  const installed = (): Transport => {
    if (current === null) throw new Error('No test transport is installed.');
    return current;
  };
  return {
    request: (request, signal) =>
      Promise.resolve().then(() => installed().request(request, signal)),
    openSocket: (url, handlers) => installed().openSocket(url, handlers),
    install: (transport) => {
      current = transport;
    },
  };
}
