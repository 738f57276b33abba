import { describe, expect, it } from 'vitest';
import { originOf, readRecentServers, serverKey, withRecentServer } from './knownServers';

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

describe('servers behind SSH', () => {
  const behindSsh = {
    jupyterIp: 'http://localhost/user/alice/',
    jupyterPort: '8888',
    sshDestination: 'gpu-box',
  };

  it.each([
    [behindSsh, 'ssh gpu-box 8888/user/alice'],
    [{ ...behindSsh, jupyterIp: 'http://127.0.0.1/' }, 'ssh gpu-box 8888'],
    [{ ...behindSsh, sshDestination: 'alice@gpu:2222' }, 'ssh alice@gpu:2222 8888/user/alice'],
    [{ ...behindSsh, sshDestination: '-oProxyCommand=x' }, null],
    [{ ...behindSsh, jupyterPort: '' }, null],
  ])('%j is keyed %j, apart from the same address without SSH', (fields, key) => {
    expect(serverKey(fields)).toBe(key);
    if (key !== null) {
      expect(serverKey({ ...fields, sshDestination: null })).not.toBe(key);
    }
  });

  it('remembers SSH entries and leaves out what is no server', () => {
    const stored = [
      behindSsh,
      { jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' },
      { ...behindSsh, sshDestination: 'has space' },
      { ...behindSsh, sshDestination: 42 },
      { ...behindSsh, extra: 'dropped' },
    ];
    expect(readRecentServers(stored)).toEqual([
      behindSsh,
      { jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' },
      behindSsh,
    ]);
  });

  it('puts an SSH server first once, apart from the same address reached directly', () => {
    const direct = { jupyterIp: behindSsh.jupyterIp, jupyterPort: '8888' };
    const { list } = withRecentServer([direct, behindSsh], behindSsh);
    expect(list).toEqual([behindSsh, direct]);
  });
});
