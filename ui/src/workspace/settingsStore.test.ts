// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeHost,
  fakeConfigDir,
  installFakeHost,
  secretKey,
} from '../bridge/testing/fakeHost';
import { tokenCredentialFor } from './knownServers';
import { createSettingsStore, legacyTokenCredential, passwordCredential } from './settingsStore';

const settingsFile = `${fakeConfigDir}/setting.json`;
const passwordKey = secretKey(passwordCredential.service, passwordCredential.account);
const legacyTokenKey = secretKey(legacyTokenCredential.service, legacyTokenCredential.account);
/** The secret-store key of the token of the server at `address` (with port and base path). */
const tokenKeyOf = (address: string) => {
  const { service, account } = tokenCredentialFor(address);
  return secretKey(service, account);
};
const serverA = { jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' };
const serverB = { jupyterIp: 'https://gpu.example.com/user/alice/', jupyterPort: '443' };
const keyA = 'http://10.0.0.5:8888';
const keyB = 'https://gpu.example.com:443/user/alice';
const fingerprint = (byte: string) => Array.from({ length: 32 }, () => byte).join(':');

let host: FakeHost;
let store: ReturnType<typeof createSettingsStore>;

async function openStore(): Promise<void> {
  store = createSettingsStore();
  await store.getState().openSettingsFile();
}

/** Runs a whole load, its one-second delay included. */
async function load(): Promise<Error | null> {
  const loading = store.getState().initializeStore();
  await vi.advanceTimersByTimeAsync(1000);
  return loading;
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  await openStore();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('initializeStore', () => {
  it.each([
    ['missing', undefined],
    ['empty', ''],
    ['not JSON', '{"username": '],
    ['not an object', '["a"]'],
  ])('treats a %s settings file as a first start', async (_, text) => {
    if (text !== undefined) host.disk.set(settingsFile, text);

    const loading = store.getState().initializeStore();
    await vi.advanceTimersByTimeAsync(999);
    expect(store.getState().initialized).toBe(false);
    await vi.advanceTimersByTimeAsync(1);

    expect(await loading).toBeNull();
    expect(store.getState().initialized).toBe(true);
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true });
    expect(store.getState().config).toEqual({
      username: null,
      password: null,
      isRemember: false,
      projectPath: null,
      jupyterIp: null,
      jupyterPort: null,
      sshDestination: null,
      jupyterToken: null,
      isFirstLogin: true,
      recentServers: [],
      certificatePins: {},
    });
  });

  it("moves an earlier release's single token to the entry of the saved server", async () => {
    host.disk.set(settingsFile, JSON.stringify(serverA));
    host.secrets.set(legacyTokenKey, 'old-token');

    expect(await load()).toBeNull();

    expect(store.getState().config?.jupyterToken).toBe('old-token');
    expect(host.secrets.get(tokenKeyOf(keyA))).toBe('old-token');
    expect(host.secrets.has(legacyTokenKey)).toBe(false);
  });

  it('hands the valid certificate pins to the host and leaves out the rest', async () => {
    const pins = {
      'https://gpu.example.com:443': fingerprint('AB'),
      'https://gpu.example.com': fingerprint('CD'),
      'https://other.example.com:8443': 'ab:cd',
      'ftp://files.example.com:21': fingerprint('EF'),
    };
    host.disk.set(
      settingsFile,
      JSON.stringify({ certificatePins: pins, recentServers: [serverB, { jupyterIp: 7 }, 'x'] }),
    );

    await load();

    const kept = { 'https://gpu.example.com:443': fingerprint('AB') };
    expect(host.certificatePins).toEqual(kept);
    expect(store.getState().config).toMatchObject({
      certificatePins: kept,
      recentServers: [serverB],
    });
  });

  it('reads a stored sign-in with its password from the credential store', async () => {
    host.disk.set(
      settingsFile,
      JSON.stringify({ username: 'ada@example.com', isRemember: true, projectPath: 'proj' }),
    );
    host.secrets.set(passwordKey, 's3cret');

    await load();

    expect(store.getState().config).toMatchObject({
      username: 'ada@example.com',
      password: 's3cret',
      isRemember: true,
      projectPath: 'proj',
      isFirstLogin: false,
    });
  });

  it('reads a missing isFirstLogin as false', async () => {
    host.disk.set(settingsFile, JSON.stringify({ username: 'ada@example.com' }));

    await load();

    expect(store.getState().config?.isFirstLogin).toBe(false);
    expect(host.readFile(settingsFile)).toEqual({ username: 'ada@example.com' });
  });

  it('keeps the isFirstLogin of memory when the file has gone', async () => {
    host.disk.set(settingsFile, JSON.stringify({ isFirstLogin: false }));
    await load();
    host.disk.delete(settingsFile);

    await load();

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
  });

  it('moves a plain-text password out of an older file into the credential store', async () => {
    host.disk.set(
      settingsFile,
      JSON.stringify({ username: 'ada@example.com', password: 'old-pw', isRemember: true }),
    );

    expect(await load()).toBeNull();

    expect(host.secrets.get(passwordKey)).toBe('old-pw');
    expect(host.readFile(settingsFile)).toEqual({ username: 'ada@example.com', isRemember: true });
    expect(store.getState().config?.password).toBe('old-pw');
  });

  it('leaves a plain-text password in the file while the credential store is unavailable', async () => {
    const older = { username: 'ada@example.com', password: 'old-pw' };
    host.disk.set(settingsFile, JSON.stringify(older));
    host.credentialsAvailable = false;

    const error = await load();

    expect(error?.message).toMatch(/move the password .* credential store/);
    expect(host.readFile(settingsFile)).toEqual(older);
    expect(store.getState().config?.password).toBe('old-pw');
    expect(store.getState().initialized).toBe(true);
  });

  it('still raises the flag with what it could read when the credential store is unavailable', async () => {
    host.disk.set(settingsFile, JSON.stringify({ username: 'ada@example.com', isRemember: true }));
    host.credentialsAvailable = false;

    const error = await load();

    expect(error?.message).toMatch(/Could not read the password from the credential store/);
    expect(console.error).toHaveBeenCalledWith(error);
    expect(store.getState().initialized).toBe(true);
    expect(store.getState().config).toMatchObject({
      username: 'ada@example.com',
      password: null,
      isRemember: true,
    });
  });

  it('still raises the flag when the configuration folder is not writable', async () => {
    host.savesAllowed = false;

    const error = await load();

    expect(error?.message).toMatch(`Could not save the settings file ${settingsFile}`);
    expect(store.getState().initialized).toBe(true);
    expect(store.getState().config?.isFirstLogin).toBe(true);
  });

  it.each([
    ['a stored file', () => host.disk.set(settingsFile, '{"username": "ada@example.com"}')],
    ['a folder that is not writable', () => (host.savesAllowed = false)],
    ['a file that was never opened', () => (store = createSettingsStore())],
  ])('says the settings are read before the flag rises, with %s', async (_, arrange) => {
    arrange();
    let read = false;
    const loading = store.getState().initializeStore();
    void store
      .getState()
      .settingsRead()
      .then(() => (read = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(read).toBe(true);
    expect(store.getState().initialized).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    await loading;
    expect(store.getState().initialized).toBe(true);
  });

  it('joins a load already under way instead of reading the file again, and loads anew after it', async () => {
    host.disk.set(settingsFile, JSON.stringify({ projectPath: 'demo' }));
    const read = vi.spyOn(host.api.store, 'load');
    const first = store.getState().initializeStore();
    const second = store.getState().initializeStore();
    expect(second).toBe(first);
    await vi.advanceTimersByTimeAsync(1000);
    expect(await first).toBeNull();
    expect(read).toHaveBeenCalledTimes(1);

    await load();
    expect(read).toHaveBeenCalledTimes(2);
    expect(store.getState().initialized).toBe(true);
  });

  it('is not undone by a load that was already under way when settings were saved', async () => {
    host.disk.set(settingsFile, JSON.stringify({ projectPath: 'old' }));
    const release = host.holdCredentials();
    const loading = store.getState().initializeStore();
    // The load has read the file and now waits for the password.
    await vi.advanceTimersByTimeAsync(0);
    await store.getState().saveConfigInfo({ projectPath: 'fresh' });
    release();
    await vi.advanceTimersByTimeAsync(1000);
    await loading;

    expect(store.getState().config?.projectPath).toBe('fresh');
    expect(store.getState().initialized).toBe(true);
  });
});

describe('saveConfigInfo', () => {
  it('keeps the password in the credential store only and raises the flag at once', async () => {
    await load();

    await store
      .getState()
      .saveConfigInfo({ username: 'ada@example.com', password: 'pw', isRemember: true });

    expect(host.readFile(settingsFile)).toEqual({
      isFirstLogin: true,
      username: 'ada@example.com',
      isRemember: true,
    });
    expect(host.secrets.get(passwordKey)).toBe('pw');
    expect(store.getState().config).toMatchObject({ username: 'ada@example.com', password: 'pw' });
    expect(store.getState().initialized).toBe(true);

    await openStore();
    await load();
    expect(store.getState().config?.password).toBe('pw');
  });

  it('keeps the server token in the credential store only, and an empty one removes it', async () => {
    await load();

    const server = serverA;
    await store.getState().saveConfigInfo({ ...server, jupyterToken: 'tok-123' });

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true, ...server });
    expect(host.secrets.get(tokenKeyOf(keyA))).toBe('tok-123');
    await openStore();
    await load();
    expect(store.getState().config).toMatchObject({ ...server, jupyterToken: 'tok-123' });

    await store.getState().saveConfigInfo({ ...server, jupyterToken: '' });
    expect(host.secrets.has(tokenKeyOf(keyA))).toBe(false);
    expect(JSON.stringify(host.readFile(settingsFile))).not.toContain('tok-123');
  });

  it("keeps each server's token apart: a server used without one never gets another's", async () => {
    await load();
    await store.getState().switchServer({ ...serverA, jupyterToken: 'token-a' });

    await store.getState().switchServer({ ...serverB, jupyterToken: '' });
    expect(store.getState().config).toMatchObject({ ...serverB, jupyterToken: '' });
    await openStore();
    await load();
    expect(store.getState().config).toMatchObject({ ...serverB, jupyterToken: null });

    expect(await store.getState().savedToken(keyA)).toBe('token-a');
    expect(await store.getState().savedToken(keyB)).toBeNull();
    expect(host.readFile(settingsFile)?.recentServers).toEqual([serverB, serverA]);
  });

  it('forgets the token in memory when the address changes without one', async () => {
    await load();
    await store.getState().switchServer({ ...serverA, jupyterToken: 'token-a' });

    await store.getState().saveConfigInfo(serverB);

    expect(store.getState().config?.jupyterToken).toBeNull();
    expect(host.secrets.get(tokenKeyOf(keyA))).toBe('token-a');
  });

  it('keeps a short list of servers, the latest first, and the token of one that falls off goes', async () => {
    await load();
    const servers = Array.from({ length: 10 }, (_, i) => ({
      jupyterIp: `http://10.0.0.${i}`,
      jupyterPort: '8888',
    }));
    for (const server of servers) {
      await store.getState().switchServer({ ...server, jupyterToken: `token-${server.jupyterIp}` });
    }
    await store.getState().switchServer({ ...servers[5], jupyterToken: 'again' });

    const list = host.readFile(settingsFile)?.recentServers as { jupyterIp: string }[];
    expect(list.map((server) => server.jupyterIp)).toEqual(
      [5, 9, 8, 7, 6, 4, 3, 2].map((i) => `http://10.0.0.${i}`),
    );
    expect(host.secrets.has(tokenKeyOf('http://10.0.0.0:8888'))).toBe(false);
    expect(host.secrets.has(tokenKeyOf('http://10.0.0.1:8888'))).toBe(false);
    expect(host.secrets.get(tokenKeyOf('http://10.0.0.2:8888'))).toBe('token-http://10.0.0.2');
  });

  it('pins a certificate to an origin, here and in the host, and forgets it again', async () => {
    await load();
    const origin = 'https://gpu.example.com:443';

    await store.getState().pinCertificate(origin, fingerprint('AB'));
    expect(host.readFile(settingsFile)?.certificatePins).toEqual({ [origin]: fingerprint('AB') });
    expect(host.certificatePins).toEqual({ [origin]: fingerprint('AB') });

    await store.getState().pinCertificate(origin, null);
    expect(host.readFile(settingsFile)?.certificatePins).toEqual({});
    expect(host.certificatePins).toEqual({});
  });

  it('makes the partial the record when nothing was loaded yet', async () => {
    await store.getState().saveConfigInfo({ projectPath: '' });

    expect(store.getState().config).toEqual({ projectPath: '' });
    expect(store.getState().initialized).toBe(true);
  });

  it('gives the saved server address at once', async () => {
    await store.getState().saveConfigInfo({ jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' });

    expect(store.getState().getJupyterPath()).toBe('http://10.0.0.5:8888');
  });

  it('fails with a clear message and saves nothing while the credential store is unavailable', async () => {
    await load();
    const before = store.getState().config;
    host.credentialsAvailable = false;

    await expect(
      store.getState().saveConfigInfo({ username: 'ada@example.com', password: 'pw' }),
    ).rejects.toThrow(/Could not store the password in the credential store/);

    expect(store.getState().config).toBe(before);
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true });
  });

  it('fails with the file name when the configuration folder is not writable', async () => {
    await load();
    host.savesAllowed = false;

    await expect(store.getState().saveConfigInfo({ projectPath: 'p' })).rejects.toThrow(
      `Could not save the settings file ${settingsFile}`,
    );
  });
});

describe('resetConfig', () => {
  beforeEach(() => {
    host.disk.set(
      settingsFile,
      JSON.stringify({ username: 'ada@example.com', isRemember: true, isFirstLogin: false }),
    );
    host.secrets.set(passwordKey, 'pw');
    host.secrets.set(legacyTokenKey, 'tok');
  });

  it('forgets the account and the server token but keeps isFirstLogin', async () => {
    await load();

    await store.getState().resetConfig();

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(host.secrets.has(passwordKey)).toBe(false);
    expect(host.secrets.has(legacyTokenKey)).toBe(false);
    expect(store.getState().config).toEqual({ isFirstLogin: false });
    expect(store.getState().initialized).toBe(false);
  });

  it('removes the token of every known server but keeps the servers and the pins', async () => {
    const pins = { 'https://gpu.example.com:443': fingerprint('AB') };
    host.disk.set(
      settingsFile,
      JSON.stringify({
        ...serverA,
        isFirstLogin: false,
        recentServers: [serverA, serverB],
        certificatePins: pins,
      }),
    );
    host.secrets.set(tokenKeyOf(keyA), 'token-a');
    host.secrets.set(tokenKeyOf(keyB), 'token-b');
    await load();

    await store.getState().resetConfig();

    expect([...host.secrets.keys()]).toEqual([]);
    const kept = { recentServers: [serverA, serverB], certificatePins: pins };
    expect(host.readFile(settingsFile)).toEqual({ ...kept, isFirstLogin: false });
    expect(store.getState().config).toEqual({ ...kept, isFirstLogin: false });
  });

  it('before any load stores isFirstLogin true and leaves it out of config', async () => {
    await store.getState().resetConfig();

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true });
    expect(store.getState().config).toEqual({});
  });

  it.each([
    ['opens just after the sign-out began', false],
    ['began loading just before it', true],
  ])('forgets the account in the file when another window %s', async (_, otherFirst) => {
    await load();
    const other = createSettingsStore();
    await other.getState().openSettingsFile();

    const otherLoad = otherFirst ? other.getState().initializeStore() : null;
    const signOut = store.getState().resetConfig();
    const loading = otherLoad ?? other.getState().initializeStore();
    await signOut;
    await vi.advanceTimersByTimeAsync(1000);
    await loading;

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(other.getState().config).toMatchObject({ username: null, isRemember: false });
  });

  it('forgets the account even when the credential store is unavailable, and says so', async () => {
    await load();
    host.credentialsAvailable = false;

    await expect(store.getState().resetConfig()).rejects.toThrow(
      /Could not remove the password from the credential store/,
    );

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(store.getState().config).toEqual({ isFirstLogin: false });
  });
});

describe('deleteConfigFields', () => {
  it('removes the keys from the file and nulls them in config', async () => {
    host.disk.set(settingsFile, JSON.stringify({ projectPath: 'proj', jupyterPort: '8888' }));
    host.secrets.set(passwordKey, 'pw');
    await load();

    await store.getState().deleteConfigFields(['projectPath', 'password']);

    expect(host.readFile(settingsFile)).toEqual({ jupyterPort: '8888' });
    expect(host.secrets.has(passwordKey)).toBe(false);
    expect(store.getState().config).toMatchObject({
      projectPath: null,
      password: null,
      jupyterPort: '8888',
    });
  });
});

describe('getJupyterPath', () => {
  it.each([
    [{}, ':'],
    [{ jupyterIp: 'http://10.0.0.5' }, 'http://10.0.0.5:'],
    [{ jupyterIp: 'https://gpu.example.com', jupyterPort: '8888' }, 'https://gpu.example.com:8888'],
  ])('joins %j into %s', async (file, address) => {
    host.disk.set(settingsFile, JSON.stringify(file));
    await load();

    expect(store.getState().getJupyterPath()).toBe(address);
  });

  it('is ":" before any load', () => {
    expect(store.getState().getJupyterPath()).toBe(':');
  });
});
