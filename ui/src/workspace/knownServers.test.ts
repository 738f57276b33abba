import { describe, expect, it } from 'vitest';
import { originOf, serverKey } from './knownServers';

describe('serverKey', () => {
  it.each([
    ['http://10.0.0.5', '8888', 'http://10.0.0.5:8888'],
    ['https://GPU.example.com/user/alice/', '443', 'https://gpu.example.com:443/user/alice'],
    ['https://gpu.example.com:9999/user/bob', '443', 'https://gpu.example.com:443/user/bob'],
    ['http://[::1]', '8888', 'http://[::1]:8888'],
    ['10.0.0.5', '8888', null],
    ['ftp://10.0.0.5', '21', null],
    ['http://10.0.0.5', '88x', null],
    ['http://10.0.0.5', '', null],
  ])('names %s port %s as %s', (jupyterIp, jupyterPort, key) => {
    expect(serverKey({ jupyterIp, jupyterPort })).toBe(key);
  });

  it('tells apart two users behind one hub, which share an origin', () => {
    const alice = serverKey({
      jupyterIp: 'https://hub.example.com/user/alice/',
      jupyterPort: '443',
    });
    const bob = serverKey({ jupyterIp: 'https://hub.example.com/user/bob/', jupyterPort: '443' });
    expect(alice).not.toBe(bob);
    expect(originOf(alice!)).toBe(originOf(bob!));
  });
});

describe('originOf', () => {
  it.each([
    ['https://gpu.example.com:443/user/alice', 'https://gpu.example.com:443'],
    ['https://gpu.example.com/', 'https://gpu.example.com:443'],
    ['http://Example.COM', 'http://example.com:80'],
    ['http://[::1]:8888/x', 'http://[::1]:8888'],
    ['wss://gpu.example.com', null],
    ['not an address', null],
  ])('%s → %s', (address, origin) => {
    expect(originOf(address)).toBe(origin);
  });
});
