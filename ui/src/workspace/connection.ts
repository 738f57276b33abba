// How the page reaches the user's Jupyter server: its address and the transport that carries the
// calls. A connection is a plain value made from the settings, so a change of server makes a new
// one and a call in flight keeps the one it started with.

import type { Transport } from '../bridge/transport';

export interface ServerConnection {
  /** The server address, e.g. "http://10.0.0.5:8888". */
  readonly serverUrl: string;
  readonly transport: Transport;
}

/** The settings that make the address (`jupyterIp`, `jupyterPort`). */
export interface AddressFields {
  jupyterIp?: string | null;
  jupyterPort?: string | null;
}

/** The server address: `jupyterIp`, ":" and `jupyterPort`, each empty when absent. */
export function serverAddress({ jupyterIp, jupyterPort }: AddressFields): string {
  return `${jupyterIp ?? ''}:${jupyterPort ?? ''}`;
}

export function makeConnection(
  fields: AddressFields | null,
  transport: Transport,
): ServerConnection {
  return { serverUrl: serverAddress(fields ?? {}), transport };
}
