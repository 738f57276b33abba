// What the app remembers of the servers a user has used: a short list of their addresses (no
// secrets; it survives a sign-out so that a returning user need not type the address again), the
// certificate pinned per origin, and the credential-store entry of each server's own token.

import type { Json } from '../bridge/hostApi';
import { type AddressFields, hasServer, isDecimalPort, serverAddress } from './connection';

export type RecentServer = { jupyterIp: string; jupyterPort: string };

/** Origin ("https://host:port") → SHA-256 fingerprint of the certificate trusted there. */
export type CertificatePins = Record<string, string>;

export const MAX_RECENT_SERVERS = 8;
const MAX_PINS = 64;
const MAX_ADDRESS_LENGTH = 2048;
const FINGERPRINT = /^([0-9A-F]{2}:){31}[0-9A-F]{2}$/;

/**
 * The server a token belongs to: its address with the port and the base path
 * ("https://gpu.example.com:443/user/alice"); null for settings that name no usable server.
 */
export function serverKey(fields: AddressFields): string | null {
  if (!hasServer(fields) || !isDecimalPort(fields.jupyterPort ?? '')) return null;
  const address = serverAddress(fields);
  return originOf(address) === null ? null : address;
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

function isRecentServer(value: Json): value is { jupyterIp: string; jupyterPort: string } {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const { jupyterIp, jupyterPort } = value;
  return (
    typeof jupyterIp === 'string' &&
    typeof jupyterPort === 'string' &&
    jupyterIp.length <= MAX_ADDRESS_LENGTH &&
    serverKey({ jupyterIp, jupyterPort }) !== null
  );
}

/** The list as the settings file holds it; entries that are not servers are left out. */
export function readRecentServers(value: Json): RecentServer[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isRecentServer)
    .slice(0, MAX_RECENT_SERVERS)
    .map(({ jupyterIp, jupyterPort }) => ({ jupyterIp, jupyterPort }));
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
  const all = [{ jupyterIp: server.jupyterIp, jupyterPort: server.jupyterPort }, ...others];
  return { list: all.slice(0, MAX_RECENT_SERVERS), dropped: all.slice(MAX_RECENT_SERVERS) };
}
