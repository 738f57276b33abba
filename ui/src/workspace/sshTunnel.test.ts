import { describe, expect, it } from 'vitest';
import type { TunnelState } from '../bridge/hostApi';
import { makeConnection } from './connection';
import { fakeTransport } from '../bridge/testing/fakeTransport';
import { planTunnel, tunnelKey, tunnelPortFor, wantedTunnel } from './sshTunnel';

const settings = {
  jupyterIp: 'http://localhost/user/alice/',
  jupyterPort: '8888',
  sshDestination: 'alice@gpu:2222',
};
const wanted = wantedTunnel(settings)!;
const up: TunnelState = { status: 'up', destination: 'ssh://alice@gpu:2222', localPort: 40123 };

describe('wantedTunnel', () => {
  it.each([
    [settings, { destination: 'ssh://alice@gpu:2222', remotePort: 8888, remoteHost: 'localhost' }],
    [
      { ...settings, sshDestination: 'gpu', jupyterIp: 'http://127.0.0.1/' },
      { destination: 'gpu', remotePort: 8888, remoteHost: '127.0.0.1' },
    ],
    [{ ...settings, sshDestination: null }, null],
    [{ ...settings, jupyterPort: 'x' }, null],
    [null, null],
  ])('%j needs %j', (fields, request) => {
    expect(wantedTunnel(fields)).toEqual(request);
  });
});

describe('planTunnel', () => {
  const key = tunnelKey(wanted);
  it.each<[string, typeof wanted | null, string | null, TunnelState, string]>([
    ['start-up: settings name SSH, no tunnel', wanted, null, { ...up, status: 'none' }, 'open'],
    ['the same tunnel is up', wanted, key, up, 'keep'],
    [
      'the host is restarting it',
      wanted,
      key,
      { ...up, status: 'down', retryInSeconds: 4 },
      'keep',
    ],
    ['a failed open left none', wanted, key, { ...up, status: 'none' }, 'open'],
    ['another window asked for another tunnel', wanted, null, up, 'open'],
    ['the host has another destination', wanted, key, { ...up, destination: 'other' }, 'open'],
    ['another port on the same host', { ...wanted, remotePort: 9999 }, key, up, 'open'],
    ['sign-out or a server without SSH', null, key, up, 'close'],
    ['nothing wanted, nothing open', null, null, { ...up, status: 'none' }, 'keep'],
  ])('%s: %s', (_case, request, opened, state, step) => {
    expect(planTunnel(request, opened, state)).toBe(step);
  });
});

describe('the address the page calls', () => {
  it.each([
    [settings, up, 'http://127.0.0.1:40123/user/alice'],
    [settings, { ...up, status: 'down' as const }, 'http://127.0.0.1:40123/user/alice'],
    // A tunnel to another destination is no way to this server.
    [settings, { ...up, destination: 'other' }, 'http://127.0.0.1:0/user/alice'],
    [{ ...settings, sshDestination: null }, up, 'http://localhost:8888/user/alice'],
  ])('%j with the tunnel %j: %s', (fields, state, address) => {
    const port = tunnelPortFor(fields, state);
    const connection = makeConnection(
      fields,
      fakeTransport(() => ({ status: 200, headers: {}, body: '' })),
      port,
    );
    expect(connection.serverUrl).toBe(address);
  });
});
