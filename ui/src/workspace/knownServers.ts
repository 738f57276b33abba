// What the app remembers of the servers a user has used: a short list of their addresses (no
// secrets; it survives a sign-out so that a returning user need not type the address again), the
// certificate pinned per origin, and the credential-store entry of each server's own token.

import type { Json } from '../bridge/hostApi';
import { type AddressFields, hasServer, isDecimalPort, serverAddress } from './connection';
import { destinationProblem } from './sshServers';

/** `sshDestination` is present for a server reached through SSH. */
export type RecentServer = { jupyterIp: string; jupyterPort: string; sshDestination?: string };

/** Origin ("https://host:port") → SHA-256 fingerprint of the certificate trusted there. */
export type CertificatePins = Record<string, string>;

export const MAX_RECENT_SERVERS = 8;
const MAX_PINS = 64;
const MAX_ADDRESS_LENGTH = 2048;
const FINGERPRINT = /^([0-9A-F]{2}:){31}[0-9A-F]{2}$/;

/**
 * The server a token belongs to: its address with the port and the base path
 * ("https://gpu.example.com:443/user/alice"), or for a server behind SSH the destination, the
 * port on the SSH host and the base path ("ssh gpu-box 8888/user/alice"); null for settings that
 * name no usable server.
 */
export function serverKey(fields: AddressFields): string | null {
  if (!hasServer(fields) || !isDecimalPort(fields.jupyterPort ?? '')) return null;
  const address = serverAddress(fields);
  if (originOf(address) === null) return null;
  const { sshDestination } = fields;
  if (!sshDestination) return address;
  if (destinationProblem(sshDestination) !== null) return null;
  return `ssh ${sshDestination} ${fields.jupyterPort}${new URL(address).pathname.replace(/\/+$/, '')}`;
}

/** The credential-store entry of the token of the server `key` names. */
export function tokenCredentialFor(key: string): { service: string; account: string } {
  return { service: 'com.halyard.onprem', account: `jupyterToken ${key}` };
}

/**
 * "https://host:port" of an http(s) address, with the scheme's port when none is given, as the
 * host keys its pins; null for anything else.
 */
export function originOf(address: string): string | null {
  if (!URL.canParse(address)) return null;
  const url = new URL(address);
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  const port = url.port || (url.protocol === 'https:' ? '443' : '80');
  return `${url.protocol}//${url.hostname}:${port}`;
}

/** Only the fields of a recent server, with `sshDestination` only when it has one. */
function recentServer({ jupyterIp, jupyterPort, sshDestination }: RecentServer): RecentServer {
  return { jupyterIp, jupyterPort, ...(sshDestination ? { sshDestination } : {}) };
}

function asRecentServer(value: Json): RecentServer | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { jupyterIp, jupyterPort, sshDestination } = value;
  if (typeof jupyterIp !== 'string' || typeof jupyterPort !== 'string') return null;
  if (sshDestination !== undefined && typeof sshDestination !== 'string') return null;
  const server = recentServer({ jupyterIp, jupyterPort, sshDestination });
  return jupyterIp.length <= MAX_ADDRESS_LENGTH && serverKey(server) !== null ? server : null;
}

/** The list as the settings file holds it; entries that are not servers are left out. */
export function readRecentServers(value: Json): RecentServer[] {
  if (!Array.isArray(value)) return [];
  return value
    .map(asRecentServer)
    .filter((server) => server !== null)
    .slice(0, MAX_RECENT_SERVERS);
}

/** The pins as the settings file holds them; entries that are no origin and fingerprint are left out. */
export function readCertificatePins(value: Json): CertificatePins {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const pins: CertificatePins = {};
  for (const [origin, fingerprint] of Object.entries(value).slice(0, MAX_PINS)) {
    if (
      typeof fingerprint === 'string' &&
      FINGERPRINT.test(fingerprint) &&
      originOf(origin) === origin
    ) {
      pins[origin] = fingerprint;
    }
  }
  return pins;
}

/**
 * The list with `server` first (once), and the servers that fell off its end, whose tokens are
 * then no longer kept either.
 */
export function withRecentServer(
  list: readonly RecentServer[],
  server: RecentServer,
): { list: RecentServer[]; dropped: RecentServer[] } {
  const key = serverKey(server);
  const others = list.filter((entry) => serverKey(entry) !== key);
  const all = [recentServer(server), ...others];
  return { list: all.slice(0, MAX_RECENT_SERVERS), dropped: all.slice(MAX_RECENT_SERVERS) };
}
