// Every call to a server goes through one small transport so that the page can use the host's
// native client (no CORS, no allow_origin on the user's server) while Node tests swap in fetch and
// ws. Nothing here holds a current transport: whoever starts the page makes one and hands it on.

import type { RequestClass } from './hostApi';

export interface TransportRequest {
  method: string;
  url: string;
  headers?: Record<string, string>;
  /** Sent as is; absent for requests without a body. */
  body?: string;
  /**
   * "interactive" for a call someone waits for: it keeps connections apart from the bulk ones
   * (the project reads), so that a server stalling those never holds it up. Bulk when absent.
   */
  requestClass?: RequestClass;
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
  /** The close code received; 1006 (RFC 6455, 7.1.5) when the connection ended without one. */
  onClose?: (code: number, reason: string) => void;
}

export interface SocketHandle {
  /** Sends one text frame; fails when the socket is not open. */
  send: (text: string) => Promise<void>;
  close: () => Promise<void>;
}

export interface Transport {
  /**
   * Any status counts as an answer, a redirect too (never followed); fails only when no
   * response arrives. Aborting `signal` cancels
   * the request (the promise rejects with the signal's reason).
   */
  request: (request: TransportRequest, signal?: AbortSignal) => Promise<TransportResponse>;
  /**
   * Starts connecting at once; the handle exists before the socket is open, and no handler runs
   * before this returns. `headers` go with the opening handshake.
   */
  openSocket: (
    url: string,
    handlers: SocketHandlers,
    headers?: Record<string, string>,
  ) => SocketHandle;
}
