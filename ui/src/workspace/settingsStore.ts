import { create } from 'zustand';
import { reasonOf } from '../bridge/errors';
import { host } from '../bridge/host';
import type { Json } from '../bridge/hostApi';
import { serverAddress } from './connection';
import {
  type CertificatePins,
  readCertificatePins,
  readRecentServers,
  type RecentServer,
  serverKey,
  tokenCredentialFor,
  withRecentServer,
} from './knownServers';

/** The persisted settings; the key names are the member names in "setting.json". */
export interface Settings {
  username: string | null;
  /** Kept in the credential store, never in the settings file. */
  password: string | null;
  isRemember: boolean;
  projectPath: string | null;
  jupyterIp: string | null;
  jupyterPort: string | null;
  /**
   * Set when the server is reached through SSH: the destination given to ssh (a host alias or
   * user@host[:port]). The address fields then name the server as the SSH host reaches it. Not a
   * secret: the keys stay the user's own ssh's business.
   */
  sshDestination: string | null;
  /**
   * The Jupyter server's token, sent with every call to it. Kept in the credential store, never
   * in the settings file, in an entry of that server's own (origin and base path): saved with the
   * server address, it is never sent to another server.
   */
  jupyterToken: string | null;
  isFirstLogin: boolean;
  /** Servers used before, the latest first; kept through a sign-out. No secrets. */
  recentServers: RecentServer[];
  /** Certificates the user trusted, per origin; kept through a sign-out. Not secrets. */
  certificatePins: CertificatePins;
}

export type SettingsKey = keyof Settings;

/**
 * The credential-store entry that holds the account password (the Secret Service on Linux, the
 * keychain on macOS). One entry per user: the app signs in one account at a time.
 */
export const passwordCredential = { service: 'com.halyard.onprem', account: 'password' } as const;

/**
 * Where an earlier release kept the one server token, whichever server it was for; moved to the
 * entry of the saved server on the first load.
 */
export const legacyTokenCredential = {
  service: 'com.halyard.onprem',
  account: 'jupyterToken',
} as const;

interface Credential {
  readonly service: string;
  readonly account: string;
}

/**
 * The settings kept in the credential store, each with its name in messages and its entry for
 * the settings it goes with (null: none, as for a token without a server).
 */
const secretSettings = {
  password: { name: 'the password', credential: () => passwordCredential },
  jupyterToken: {
    name: 'the server token',
    credential: (config: Partial<Settings>) => {
      const key = serverKey(config);
      return key === null ? null : tokenCredentialFor(key);
    },
  },
} as const satisfies Partial<
  Record<string, { name: string; credential: (config: Partial<Settings>) => Credential | null }>
>;

type SecretKey = keyof typeof secretSettings;

/** The settings kept through a sign-out (with isFirstLogin): no secrets, and they spare typing. */
type KeptSetting = 'recentServers' | 'certificatePins';

function isSecretKey(key: string): key is SecretKey {
  return Object.hasOwn(secretSettings, key);
}

const settingsFileName = 'setting.json';
/** The start-up screens keep their spinner up for at least this long. */
const loadDelayMs = 1000;

export interface SettingsState {
  /** Null until the first load or save; after a load every field is present. */
  config: Partial<Settings> | null;
  /** Whether `config` is ready for the start-up screens. */
  initialized: boolean;
  /** Absolute path of "setting.json"; null until `openSettingsFile` has resolved it. */
  settingsFile: string | null;
  openSettingsFile: () => Promise<void>;
  saveConfigInfo: (partial: Partial<Settings>) => Promise<void>;
  resetConfig: () => Promise<void>;
  deleteConfigFields: (keys: readonly SettingsKey[]) => Promise<void>;
  /**
   * Saves `server` as the server in use, with its token (empty: none) and no project yet, puts it
   * first in the recent servers, and removes the token of a server that falls off that list.
   */
  switchServer: (server: RecentServer & { jupyterToken: string }) => Promise<void>;
  /** The token saved for the server `key` names (see serverKey), or null. */
  savedToken: (key: string) => Promise<string | null>;
  /** Pins `fingerprint` to `origin`, or forgets the origin's pin (null), here and in the host. */
  pinCertificate: (origin: string, fingerprint: string | null) => Promise<void>;
  /**
   * Loads the settings file into `config`, then raises `initialized` 1000 ms later. Never
   * rejects: the start-up screens wait for the flag, so a load that fails part-way still ends
   * with `config` holding whatever could be read and the flag raised. The failure goes to the
   * console and is resolved to the caller (null when all went well).
   */
  initializeStore: () => Promise<Error | null>;
  /**
   * Resolves once the load in flight has read the settings file, done or failed, a second before
   * it raises the flag; at once when no load is in flight.
   */
  settingsRead: () => Promise<void>;
  /** The server address: `jupyterIp`, ":" and `jupyterPort`, each empty when absent. */
  getJupyterPath: () => string;
}

function failure(what: string, cause: unknown): Error {
  return new Error(`${what}: ${reasonOf(cause)}`, { cause });
}

/** The operation's own failure, prefixed with what the settings store was doing. */
function explain<T>(what: string, operation: Promise<T>): Promise<T> {
  return operation.catch((cause: unknown) => {
    throw failure(what, cause);
  });
}

function combined(failures: readonly Error[]): Error | null {
  if (failures.length <= 1) return failures[0] ?? null;
  return new Error(failures.map((error) => error.message).join('; '), { cause: failures });
}

/** Waits for every write so that a save never persists part of a record, then reports. */
async function settleAll(writes: readonly Promise<unknown>[]): Promise<void> {
  const failures = (await Promise.allSettled(writes)).flatMap((result) =>
    result.status === 'rejected' ? [result.reason as Error] : [],
  );
  const error = combined(failures);
  if (error) throw error;
}

function text(value: Json): string | null {
  if (typeof value === 'string') return value;
  return typeof value === 'number' ? String(value) : null;
}

/** `config`: the settings as they are once the write is done, which pick the entry. */
function writeSecret(
  key: SecretKey,
  value: unknown,
  config: Partial<Settings>,
): Promise<{ persisted: boolean } | void> {
  const { name } = secretSettings[key];
  const credential = secretSettings[key].credential(config);
  if (credential === null) return Promise.resolve();
  if (typeof value === 'string' && value !== '') {
    return explain(
      `Could not store ${name} in the credential store`,
      host().credentials.set(credential.service, credential.account, value),
    );
  }
  return removeCredential(credential, name);
}

function removeCredential(credential: Credential, name: string): Promise<void> {
  return explain(
    `Could not remove ${name} from the credential store`,
    host().credentials.delete(credential.service, credential.account),
  );
}

function removeSecret(key: SecretKey, config: Partial<Settings>): Promise<void> {
  const credential = secretSettings[key].credential(config);
  return credential === null
    ? Promise.resolve()
    : removeCredential(credential, secretSettings[key].name);
}

/** Every server token the app may hold: those of the servers it knows and an earlier release's. */
function removeAllTokens(config: Partial<Settings>): Promise<void>[] {
  const servers = [config, ...(config.recentServers ?? [])];
  const keys = new Set(servers.map(serverKey).filter((key) => key !== null));
  return [
    ...[...keys].map((key) => removeCredential(tokenCredentialFor(key), 'a server token')),
    removeCredential(legacyTokenCredential, 'the server token'),
  ];
}

function applyPins(pins: CertificatePins): Promise<void> {
  return explain(
    'Could not give the trusted certificates to the network client',
    host().net.setCertificatePins(pins),
  );
}

/**
 * The token saved for the server, moving an earlier release's single token to it first: that
 * token was saved with this very server.
 */
async function readServerToken(key: string | null): Promise<string | null> {
  if (key === null) return null;
  const { credentials } = host();
  const entry = tokenCredentialFor(key);
  const token = await credentials.get(entry.service, entry.account);
  if (token !== null) return token;
  const legacy = await credentials.get(
    legacyTokenCredential.service,
    legacyTokenCredential.account,
  );
  if (legacy === null) return null;
  await credentials.set(entry.service, entry.account, legacy);
  await credentials.delete(legacyTokenCredential.service, legacyTokenCredential.account);
  return legacy;
}

function saveFile(file: string): Promise<void> {
  return explain(`Could not save the settings file ${file}`, host().store.save(file));
}

/**
 * An earlier release kept the password in the settings file itself. It leaves the file only once
 * the credential store holds it, so a failure here loses nothing.
 */
async function moveLegacyPassword(file: string, password: string | null): Promise<void> {
  const { store, credentials } = host();
  if (password) {
    await credentials.set(passwordCredential.service, passwordCredential.account, password);
  }
  await store.delete(file, 'password');
}

/**
 * Loads the file (an unreadable one counts as a first start), saves it back and reads every
 * setting. Failures are collected rather than thrown so that the caller can still show the
 * screens with what was read.
 */
async function readSettingsFile(
  file: string,
  notedFirstLogin: boolean | undefined,
): Promise<{ settings: Settings; failures: Error[] }> {
  const { store, credentials } = host();
  const failures: Error[] = [];
  const collect = (what: string) => (cause: unknown) => {
    failures.push(failure(what, cause));
    return null;
  };

  // The host answers a window's calls in the order they were made, so each step sends what it
  // can without waiting for the answer before: every round trip here delays the first screen.
  const loading = store.load(file).then(
    () => true,
    // Missing, empty or unreadable: a first start. The host keeps an unreadable file aside.
    () => false,
  );
  const storedPassword = store.get(file, 'password').then(
    (value) => ({ value }),
    (cause: unknown) => ({ cause }),
  );
  const loaded = await loading;
  let plainPassword: Json = null;
  let firstStartNoted: Promise<unknown> = Promise.resolve();
  if (loaded) {
    // Only a file that loaded can hold the password of an earlier release.
    const answer = await storedPassword;
    if ('cause' in answer) collect('Could not read the setting password')(answer.cause);
    else plainPassword = answer.value;
  } else {
    firstStartNoted = store
      .set(file, 'isFirstLogin', notedFirstLogin ?? true)
      .catch(collect('Could not write the setting isFirstLogin'));
  }
  const legacyPassword = plainPassword === null ? null : text(plainPassword);
  if (plainPassword !== null) {
    await moveLegacyPassword(file, legacyPassword).catch(
      collect('Could not move the password from the settings file into the credential store'),
    );
  }

  const saving = Promise.all([
    firstStartNoted,
    saveFile(file).catch((error: unknown) => failures.push(error as Error)),
  ]);
  const read = (key: Exclude<SettingsKey, SecretKey>) =>
    store.get(file, key).catch(collect(`Could not read the setting ${key}`));
  const [
    ,
    [
      username,
      isRemember,
      projectPath,
      jupyterIp,
      jupyterPort,
      sshDestination,
      isFirstLogin,
      recent,
      pins,
    ],
  ] = await Promise.all([
    saving,
    Promise.all([
      read('username'),
      read('isRemember'),
      read('projectPath'),
      read('jupyterIp'),
      read('jupyterPort'),
      read('sshDestination'),
      read('isFirstLogin'),
      read('recentServers'),
      read('certificatePins'),
    ]),
  ]);
  const certificatePins = readCertificatePins(pins);
  const server = {
    jupyterIp: text(jupyterIp),
    jupyterPort: text(jupyterPort),
    sshDestination: text(sshDestination),
  };
  // The entries are independent: asked for together, with the pins the requests need first.
  const [password, jupyterToken] = await Promise.all([
    plainPassword !== null
      ? legacyPassword
      : credentials
          .get(passwordCredential.service, passwordCredential.account)
          .catch(collect('Could not read the password from the credential store')),
    readServerToken(serverKey(server)).catch(
      collect('Could not read the server token from the credential store'),
    ),
    applyPins(certificatePins).catch(collect('Could not apply the trusted certificates')),
  ]);

  return {
    settings: {
      username: text(username),
      password,
      isRemember: isRemember === true,
      projectPath: text(projectPath),
      ...server,
      jupyterToken,
      isFirstLogin: isFirstLogin === true,
      recentServers: readRecentServers(recent),
      certificatePins,
    },
    failures,
  };
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** One store per window; windows meet only in the host's shared copy of the file. */
export function createSettingsStore() {
  // Bumped whenever the in-memory state is replaced, so that a load still in flight (a second
  // start-up screen, a save in between) does not overwrite newer state or raise the flag late.
  let generation = 0;
  // The load in flight, joined by whoever asks for a load before the state changes again (a reload
  // lowers the flag, which makes the auth guard ask too).
  let pendingLoad: { generation: number; done: Promise<Error | null>; read: Promise<void> } | null =
    null;

  return create<SettingsState>()((set, get) => {
    const openedFile = (): string => {
      const file = get().settingsFile;
      if (file === null) throw new Error('The settings file has not been opened yet.');
      return file;
    };

    return {
      config: null,
      initialized: false,
      settingsFile: null,

      openSettingsFile: async () => {
        // Joined here rather than by the host: a round trip less before the first screen.
        const folder = (await host().path.configDir()).replace(/\/+$/, '');
        set({ settingsFile: `${folder}/${settingsFileName}` });
      },

      saveConfigInfo: async (partial) => {
        const file = openedFile();
        const entries = Object.entries(partial).filter(([, value]) => value !== undefined);
        const before = get().config ?? {};
        const next = { ...before, ...partial };
        // A token belongs to its server: a new address without one has none in memory.
        const tokenLeft =
          partial.jupyterToken === undefined && serverKey(next) !== serverKey(before)
            ? { jupyterToken: null }
            : {};
        await settleAll(
          entries.map(([key, value]) =>
            isSecretKey(key)
              ? writeSecret(key, value, next)
              : explain(`Could not write the setting ${key}`, host().store.set(file, key, value)),
          ),
        );
        await saveFile(file);
        generation += 1;
        set((state) => ({
          config: { ...state.config, ...Object.fromEntries(entries), ...tokenLeft },
          initialized: true,
        }));
      },

      // Signing out must not be blocked by a locked credential store or a read-only folder: every
      // step is tried and the in-memory account is forgotten whatever happens; the failures then
      // go back to the caller.
      resetConfig: async () => {
        const config = get().config ?? {};
        const notedFirstLogin = config.isFirstLogin;
        // Only what there is to keep: a first sign-out leaves the file as bare as before.
        const kept: Partial<Pick<Settings, KeptSetting>> = {
          ...(config.recentServers?.length ? { recentServers: config.recentServers } : {}),
          ...(config.certificatePins && Object.keys(config.certificatePins).length
            ? { certificatePins: config.certificatePins }
            : {}),
        };
        const file = openedFile();
        const { store } = host();
        const failures: Error[] = [];
        const collect = (error: unknown) => {
          failures.push(error as Error);
        };
        await settleAll([
          explain('Could not clear the settings', store.reset(file)),
          removeSecret('password', config),
          ...removeAllTokens(config),
        ]).catch(collect);
        await settleAll(
          Object.entries({ ...kept, isFirstLogin: notedFirstLogin ?? true }).map(([key, value]) =>
            explain(`Could not write the setting ${key}`, store.set(file, key, value)),
          ),
        ).catch(collect);
        await saveFile(file).catch(collect);
        generation += 1;
        set({
          config: {
            ...kept,
            ...(notedFirstLogin === undefined ? {} : { isFirstLogin: notedFirstLogin }),
          },
          initialized: false,
        });
        const error = combined(failures);
        if (error) throw error;
      },

      deleteConfigFields: async (keys) => {
        const file = openedFile();
        await settleAll(
          keys.map((key) =>
            isSecretKey(key)
              ? removeSecret(key, get().config ?? {})
              : explain(`Could not delete the setting ${key}`, host().store.delete(file, key)),
          ),
        );
        await saveFile(file);
        set(({ config }) => ({
          config:
            config === null
              ? null
              : { ...config, ...Object.fromEntries(keys.map((key) => [key, null])) },
        }));
      },

      switchServer: async ({ jupyterIp, jupyterPort, jupyterToken, sshDestination }) => {
        const { list, dropped } = withRecentServer(get().config?.recentServers ?? [], {
          jupyterIp,
          jupyterPort,
          sshDestination,
        });
        await get().saveConfigInfo({
          jupyterIp,
          jupyterPort,
          // A file that never named an SSH server does not start to.
          ...(sshDestination || get().config?.sshDestination
            ? { sshDestination: sshDestination ?? null }
            : {}),
          jupyterToken,
          projectPath: '',
          recentServers: list,
        });
        await settleAll(
          dropped.flatMap((server) => {
            const key = serverKey(server);
            return key === null
              ? []
              : [removeCredential(tokenCredentialFor(key), 'a server token')];
          }),
        );
      },

      savedToken: (key) => {
        const entry = tokenCredentialFor(key);
        return explain(
          'Could not read the server token from the credential store',
          host().credentials.get(entry.service, entry.account),
        );
      },

      pinCertificate: async (origin, fingerprint) => {
        const pins = { ...get().config?.certificatePins };
        if (fingerprint === null) delete pins[origin];
        else pins[origin] = fingerprint;
        await get().saveConfigInfo({ certificatePins: pins });
        await applyPins(pins);
      },

      initializeStore: () => {
        if (pendingLoad?.generation === generation) return pendingLoad.done;
        generation += 1;
        const load = generation;
        let markRead = () => {};
        const read = new Promise<void>((resolve) => {
          markRead = resolve;
        });
        const done = (async () => {
          set({ initialized: false });
          let error: Error | null;
          try {
            const { settings, failures } = await readSettingsFile(
              openedFile(),
              get().config?.isFirstLogin,
            );
            error = combined(failures);
            if (load === generation) set({ config: settings });
          } catch (cause) {
            error = failure('Could not load the settings', cause);
          }
          markRead();
          if (error) console.error(error);
          await delay(loadDelayMs);
          if (load === generation) set({ initialized: true });
          if (pendingLoad?.generation === load) pendingLoad = null;
          return error;
        })();
        pendingLoad = { generation: load, done, read };
        return done;
      },

      settingsRead: () => pendingLoad?.read ?? Promise.resolve(),

      getJupyterPath: () => serverAddress(get().config ?? {}),
    };
  });
}

export const useSettingsStore = createSettingsStore();
