import { create } from 'zustand';
import { reasonOf } from '../bridge/errors';
import { host } from '../bridge/host';
import type { Json } from '../bridge/hostApi';
import { serverAddress } from './connection';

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
   * The Jupyter server's token, sent with every call to it. Kept in the credential store, never
   * in the settings file; saved and removed together with the server address.
   */
  jupyterToken: string | null;
  isFirstLogin: boolean;
}

export type SettingsKey = keyof Settings;

/**
 * The credential-store entry that holds the account password (the Secret Service on Linux, the
 * keychain on macOS). One entry per user: the app signs in one account at a time.
 */
export const passwordCredential = { service: 'com.halyard.onprem', account: 'password' } as const;

/** The credential-store entry beside the password that holds the Jupyter server's token. */
export const tokenCredential = { service: 'com.halyard.onprem', account: 'jupyterToken' } as const;

interface Credential {
  readonly service: string;
  readonly account: string;
}

/** The settings kept in the credential store, each with its entry and its name in messages. */
const secretSettings = {
  password: { credential: passwordCredential, name: 'the password' },
  jupyterToken: { credential: tokenCredential, name: 'the server token' },
} as const satisfies Partial<Record<string, { credential: Credential; name: string }>>;

type SecretKey = keyof typeof secretSettings;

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

function writeSecret(key: SecretKey, value: unknown): Promise<{ persisted: boolean } | void> {
  const { credential, name } = secretSettings[key];
  if (typeof value === 'string' && value !== '') {
    return explain(
      `Could not store ${name} in the credential store`,
      host().credentials.set(credential.service, credential.account, value),
    );
  }
  return removeSecret(key);
}

function removeSecret(key: SecretKey): Promise<void> {
  const { credential, name } = secretSettings[key];
  return explain(
    `Could not remove ${name} from the credential store`,
    host().credentials.delete(credential.service, credential.account),
  );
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
  const [, [username, isRemember, projectPath, jupyterIp, jupyterPort, isFirstLogin]] =
    await Promise.all([
      saving,
      Promise.all([
        read('username'),
        read('isRemember'),
        read('projectPath'),
        read('jupyterIp'),
        read('jupyterPort'),
        read('isFirstLogin'),
      ]),
    ]);
  // The two entries are independent: asked for together.
  const [password, jupyterToken] = await Promise.all([
    plainPassword !== null
      ? legacyPassword
      : credentials
          .get(passwordCredential.service, passwordCredential.account)
          .catch(collect('Could not read the password from the credential store')),
    credentials
      .get(tokenCredential.service, tokenCredential.account)
      .catch(collect('Could not read the server token from the credential store')),
  ]);

  return {
    settings: {
      username: text(username),
      password,
      isRemember: isRemember === true,
      projectPath: text(projectPath),
      jupyterIp: text(jupyterIp),
      jupyterPort: text(jupyterPort),
      jupyterToken,
      isFirstLogin: isFirstLogin === true,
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
        await settleAll(
          entries.map(([key, value]) =>
            isSecretKey(key)
              ? writeSecret(key, value)
              : explain(`Could not write the setting ${key}`, host().store.set(file, key, value)),
          ),
        );
        await saveFile(file);
        generation += 1;
        set((state) => ({
          config: { ...state.config, ...Object.fromEntries(entries) },
          initialized: true,
        }));
      },

      // Signing out must not be blocked by a locked credential store or a read-only folder: every
      // step is tried and the in-memory account is forgotten whatever happens; the failures then
      // go back to the caller.
      resetConfig: async () => {
        const notedFirstLogin = get().config?.isFirstLogin;
        const file = openedFile();
        const { store } = host();
        const failures: Error[] = [];
        const collect = (error: unknown) => {
          failures.push(error as Error);
        };
        await settleAll([
          explain('Could not clear the settings', store.reset(file)),
          removeSecret('password'),
          removeSecret('jupyterToken'),
        ]).catch(collect);
        await explain(
          'Could not write the setting isFirstLogin',
          store.set(file, 'isFirstLogin', notedFirstLogin ?? true),
        ).catch(collect);
        await saveFile(file).catch(collect);
        generation += 1;
        set({
          config: notedFirstLogin === undefined ? {} : { isFirstLogin: notedFirstLogin },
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
              ? removeSecret(key)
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
