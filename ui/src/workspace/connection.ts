// How the page reaches the user's Jupyter server: its address, its token and the transport that
// carries the calls. A connection is a plain value made from the settings, so a change of server
// makes a new one and a call in flight keeps the one it started with.

import type { Transport } from '../bridge/transport';

export interface ServerConnection {
  /**
   * The server address with its base path, if any, and no "/" at the end, e.g.
   * "http://10.0.0.5:8888" or "https://gpu.example.com:443/user/alice".
   */
  readonly serverUrl: string;
  readonly transport: Transport;
  /** Sent with every call to the server when set; never part of an address. */
  readonly token?: string;
}

/** The settings that make the address (`jupyterIp`, `jupyterPort`) and carry the token. */
export interface AddressFields {
  jupyterIp?: string | null;
  jupyterPort?: string | null;
  jupyterToken?: string | null;
  /**
   * Set when the server is reached through an SSH tunnel: the address fields then name the
   * server as the SSH host reaches it, and the page calls the tunnel's local end instead.
   */
  sshDestination?: string | null;
}

/** Whether the settings name a server at all: an address and a port. */
export function hasServer(config: AddressFields | null): boolean {
  return Boolean(config?.jupyterIp && config.jupyterPort);
}

/** Whether the settings name a server and a project on it. */
export function hasProject(
  config: (AddressFields & { projectPath?: string | null }) | null,
): boolean {
  return hasServer(config) && Boolean(config?.projectPath);
}

/** A port is kept only as decimal digits, so the server address never holds anything else. */
export function isDecimalPort(text: string): boolean {
  return /^[0-9]+$/.test(text);
}

/** The `jupyterPort` to save for a typed port: the empty string unless it is a number. */
export function storedPort(port: string): string {
  return isDecimalPort(port) ? port : '';
}

/**
 * The scheme and host of `jupyterIp`, and the path below the host without the "/" at the end
 * ("/user/alice" for "https://gpu.example.com/user/alice/", empty for "http://10.0.0.5/"); null
 * for what is no http or https address.
 */
function addressParts(jupyterIp: string): { host: string; path: string } | null {
  if (!URL.canParse(jupyterIp)) return null;
  const url = new URL(jupyterIp);
  if (!/^https?:$/.test(url.protocol)) return null;
  return { host: `${url.protocol}//${url.hostname}`, path: url.pathname.replace(/\/+$/, '') };
}

/**
 * The server address: `jupyterIp`, ":" and `jupyterPort`, each empty when absent. The port goes
 * after the host, so an address typed with a base path (a server behind a hub, say) or with a
 * closing "/" keeps its path after the port.
 */
export function serverAddress({ jupyterIp, jupyterPort }: AddressFields): string {
  const port = jupyterPort ?? '';
  const parts = addressParts(jupyterIp ?? '');
  if (parts === null) return `${jupyterIp ?? ''}:${port}`;
  return `${parts.host}:${port}${parts.path}`;
}

/**
 * The address the page calls: the server address, or for a server behind SSH the tunnel's local
 * end with the server's base path ("http://127.0.0.1:<localPort>/user/alice"). Port 0 (no tunnel
 * yet) makes calls fail at once instead of reaching anything else.
 */
export function reachableAddress(fields: AddressFields, tunnelPort: number): string {
  if (!fields.sshDestination) return serverAddress(fields);
  const path = addressParts(fields.jupyterIp ?? '')?.path ?? '';
  return `http://127.0.0.1:${tunnelPort}${path}`;
}

/** `tunnelPort`: the local port of the SSH tunnel, for a server behind SSH. */
export function makeConnection(
  fields: AddressFields | null,
  transport: Transport,
  tunnelPort = 0,
): ServerConnection {
  const token = fields?.jupyterToken;
  return {
    serverUrl: reachableAddress(fields ?? {}, tunnelPort),
    transport,
    ...(token ? { token } : {}),
  };
}

/** The headers that show the server who is calling: its token, when there is one. */
export function authHeaders(connection: ServerConnection): Record<string, string> {
  return connection.token ? { Authorization: `token ${connection.token}` } : {};
}
