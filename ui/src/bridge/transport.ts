// Every call to the Jupyter server goes through one small transport so that the page can use the
// host's native client (no CORS, no allow_origin on the user's server) while Node tests swap in
// fetch and ws.

import { hostTransport } from './hostTransport';

/** The non-empty `message` text of a parsed JSON answer body; null for anything else. */
export function answerMessage(body: unknown): string | null {
  if (typeof body !== 'object' || body === null || !('message' in body)) return null;
  const { message } = body;
  return typeof message === 'string' && message !== '' ? message : null;
}

export interface TransportRequest {
  method: string;
  url: string;
  headers?: Record<string, string>;
  /** Sent as is; absent for requests without a body. */
  body?: string;
}

export interface TransportResponse {
  status: number;
  /** Header names in lower case. */
  headers: Record<string, string>;
  /** The body decoded as UTF-8 text. */
  body: string;
}

export interface SocketHandlers {
  onOpen: () => void;
  /** Called with the text of every frame, in arrival order. */
  onMessage: (data: string) => void;
  onError?: (message: string) => void;
  onClose?: (code: number, reason: string) => void;
}

export interface SocketHandle {
  /** Sends one text frame; fails when the socket is not open. */
  send: (text: string) => Promise<void>;
  close: () => Promise<void>;
}

export interface Transport {
  /** Any status counts as an answer; fails only when no response arrives. */
  request: (request: TransportRequest) => Promise<TransportResponse>;
  /**
   * Starts connecting at once; the handle exists before the socket is open, and no handler runs
   * before this returns.
   */
  openSocket: (url: string, handlers: SocketHandlers) => SocketHandle;
}

let current: Transport = hostTransport;

/** Replaces the transport of every later call; Node tests install the fetch/ws one. */
export function setTransport(transport: Transport): void {
  current = transport;
}

export function currentTransport(): Transport {
  return current;
}
