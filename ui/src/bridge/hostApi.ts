// The facilities the native host injects into every app:// page as the frozen object
// `window.__host`. This file only describes them; the host (host/shell/bridge_script.js) defines
// them. Every asynchronous call rejects with an Error whose message is the host's error text.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** An event as delivered to listeners; `payload` is absent when none was sent. */
export interface HostEvent {
  name: string;
  payload?: Json;
  id: number;
}

export interface WindowOptions {
  label: string;
  /** A route of the UI, e.g. "/main/examplecode/train". */
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
}

export interface HttpRequest {
  method: string;
  url: string;
  headers?: Record<string, string>;
  /** Request body as text; sent as is. */
  body?: string;
  /**
   * The pool of connections the request uses: "interactive" for a call someone waits for, which
   * then never waits behind bulk requests stalled on the same server; "bulk" when absent.
   */
  requestClass?: RequestClass;
}

export type RequestClass = 'bulk' | 'interactive';

export interface HttpResponse {
  status: number;
  /** Header names in lower case. */
  headers: Record<string, string>;
  /** Response body decoded as UTF-8 text. */
  body: string;
}

/** Socket notices, delivered only to the window that opened the socket. */
export type SocketNotice =
  | { type: 'open' }
  | { type: 'message'; data: string }
  | { type: 'error'; message: string }
  | { type: 'close'; code: number; reason: string };

/** A server's certificate as the host saw it. */
export interface ServerCertificate {
  fingerprint: string;
  subject: string;
  issuer: string;
  /** ISO 8601 times. */
  validFrom: string;
  validUntil: string;
  /** What the system objects to; empty when it trusts the certificate. */
  problems: CertificateProblem[];
  trusted: boolean;
}

export type CertificateProblem =
  | 'unknown-issuer'
  | 'bad-identity'
  | 'expired'
  | 'not-yet-valid'
  | 'revoked'
  | 'insecure'
  | 'generic-error';

/** Why an SSH call or the tunnel failed; the page says it in words. */
export type SshProblem =
  | 'authenticationRefused'
  | 'hostUnreachable'
  | 'hostKeyChanged'
  | 'forwardRefused'
  | 'timedOut'
  | 'noJupyter'
  | 'noSshClient'
  | 'failed';

/** A Jupyter server running on the SSH host, as `jupyter server list --json` reports it there. */
export interface JupyterOnServer {
  url: string;
  port: number;
  baseUrl: string;
  rootDir: string;
  hasToken: boolean;
  /** Empty when the server asks for none. */
  token: string;
}

/** A host key that is not in the user's known hosts yet. */
export interface SshHostKey {
  host: string;
  keyType: string;
  /** "SHA256:…", as ssh shows it. */
  fingerprint: string;
}

export type FindServersAnswer =
  | { kind: 'servers'; servers: JupyterOnServer[] }
  | { kind: 'unknownHostKey'; hostKey: SshHostKey }
  | { kind: 'failed'; problem: SshProblem; detail: string };

/** The app's one SSH tunnel, the same in every window. */
export interface TunnelState {
  status: 'none' | 'connecting' | 'up' | 'down';
  destination: string;
  /** The local end of the forward; it stays the same across restarts of the tunnel. */
  localPort: number;
  problem?: SshProblem;
  /** The last meaningful line ssh wrote about the problem. */
  detail?: string;
  /** While down: when the next try comes. */
  retryInSeconds?: number;
}

export interface HostApi {
  /** Calls a host command; fails with "command <name> not found" for an unknown one. */
  invoke(command: string, args?: Record<string, Json>): Promise<Json>;

  /** Deployment settings of this installation (see `AppSettings`). */
  settings(): Promise<Json>;

  event: {
    /** Sends to every window (this one included) and to the host's listeners. */
    emit(name: string, payload?: Json): Promise<void>;
    /** Returns a handle for `unlisten`. */
    listen(name: string, action: (event: HostEvent) => void): number;
    unlisten(handle: number): void;
  };

  window: {
    /** The label of this page's window. */
    readonly label: string;
    /** Labels of the open windows, kept current by the host. */
    labels(): string[];
    onLabelsChanged(action: (labels: string[]) => void): () => void;
    create(options: WindowOptions): Promise<void>;
    /** Shows the window, brings it to front and gives it the keyboard focus. */
    focus(label: string): Promise<void>;
    close(label: string): Promise<void>;
    hide(label: string): Promise<void>;
    /** Retitles this page's own window (brought to one line of a sane length). */
    setTitle(title: string): Promise<void>;
    /**
     * Focus notices of this page's window: the current state at once (as soon as the host has
     * told it), then every change. Returns a function that stops them.
     */
    onFocusChanged(action: (focused: boolean) => void): () => void;
  };

  path: {
    configDir(): Promise<string>;
    /** Ends in a path separator. */
    downloadDir(): Promise<string>;
    join(...parts: string[]): Promise<string>;
  };

  /** Key-value store files: one JSON object per path, one in-memory copy shared by all windows. */
  store: {
    /**
     * Replaces the copy with the file, unless the copy holds changes not yet saved (another
     * window's write in progress): the file is then only checked.
     */
    load(path: string): Promise<void>;
    save(path: string): Promise<void>;
    get(path: string, key: string): Promise<Json>;
    set(path: string, key: string, value: Json): Promise<void>;
    delete(path: string, key: string): Promise<void>;
    reset(path: string): Promise<void>;
  };

  opener: {
    /** Opens an address in the default browser; refuses anything outside the allow-list. */
    open(url: string): Promise<void>;
  };

  /**
   * The platform credential store (Secret Service on Linux). Where none can be used, the host
   * keeps values in its memory until it ends, and never writes them anywhere.
   */
  credentials: {
    /** The value held in memory if there is one, else the store's; null when no entry exists. */
    get(service: string, account: string): Promise<string | null>;
    /** `persisted` is false when the value is kept in memory only (lost at the next start). */
    set(service: string, account: string, secret: string): Promise<{ persisted: boolean }>;
    /** Removes the value from memory and from the store. */
    delete(service: string, account: string): Promise<void>;
    /** Whether values set now would survive a restart; if not, `reason` says why in words. */
    probe(): Promise<{ persistent: boolean; reason: string }>;
  };

  /**
   * The system's OpenSSH client, run by the host without prompts. Every call is time-limited;
   * a bad destination is rejected with a text.
   */
  ssh: {
    /** Asks the SSH host which Jupyter servers run there. */
    findServers(args: { destination: string }): Promise<FindServersAnswer>;
    /** Adds the host key to the user's known hosts, only if the host still shows this one. */
    trustHostKey(args: { destination: string; fingerprint: string }): Promise<null>;
    /**
     * Forwards a free local port to the Jupyter server; one tunnel per app, kept up with
     * back-off. Rejects with "<SshProblem>: <detail>".
     */
    openTunnel(args: {
      destination: string;
      remotePort: number;
      remoteHost?: string;
    }): Promise<{ localPort: number }>;
    closeTunnel(): Promise<null>;
    tunnelState(): Promise<TunnelState>;
    /** Every change of the tunnel's state; returns a function that stops the notices. */
    onStateChanged(action: (state: TunnelState) => void): () => void;
  };

  /** Desktop notifications (freedesktop Notifications on Linux). */
  notifications: {
    /**
     * Shows a notification; `tag` comes back to `onClicked` when the user clicks it, after the
     * host has brought this page's window to the front. Fails when no notification service
     * answers, or for texts over the host's bounds (title 200, body 1,000, tag 1,024 bytes; no
     * control characters but line breaks in the body). Texts are plain, never markup.
     */
    post(notification: { title: string; body: string; tag: string }): Promise<void>;
    onClicked(action: (tag: string) => void): () => void;
  };

  net: {
    /**
     * Any status counts as an answer, a redirect too: it is never followed, so its `location`
     * header reaches the page. Fails when no response arrives, or with a text starting
     * "timed out" when the server stays silent or answers too slowly. Aborting `signal` cancels
     * the request and frees its connection; the promise then rejects with an AbortError.
     */
    request(request: HttpRequest, signal?: AbortSignal): Promise<HttpResponse>;
    /**
     * Opens a WebSocket, sending `headers` with its handshake; resolves with the socket id as soon
     * as the connection is started.
     */
    wsOpen(
      url: string,
      onNotice: (notice: SocketNotice) => void,
      headers?: Record<string, string>,
    ): Promise<number>;
    wsSend(id: number, text: string): Promise<void>;
    wsClose(id: number): Promise<void>;
    /**
     * Replaces the certificates pinned per origin ("https://host:port" → SHA-256 fingerprint,
     * upper-case hex pairs joined by ":"): every later request, socket and download to a pinned
     * origin accepts that certificate and no other.
     */
    setCertificatePins(pins: Record<string, string>): Promise<void>;
    /**
     * The certificate an https server shows, from a TLS handshake alone (nothing is sent); null
     * for an http address. Fails when the server cannot be reached.
     */
    certificate(url: string): Promise<ServerCertificate | null>;
  };
}

declare global {
  interface Window {
    __host?: HostApi;
  }
}
