// An in-memory stand-in for the host bridge, for unit and component tests only. It keeps the
// host's store semantics: one copy per path, load replaces it from "disk" (unless the copy holds
// unsaved changes) and rejects for a file that is missing, empty, not JSON or not a JSON object,
// save writes the copy back.
import type {
  FindServersAnswer,
  HostApi,
  HostEvent,
  Json,
  SshProblem,
  TunnelState,
} from '../hostApi';

type JsonObject = Record<string, Json>;

export const fakeConfigDir = '/home/tester/.config/com.halyard.onprem';

/** What the fake's OpenSSH does; tests replace the parts they need. */
export interface FakeSsh {
  /** Every ssh call in order, with its arguments. */
  calls: { name: string; args: Json }[];
  findServers: (destination: string) => FindServersAnswer;
  /** Throws `{ problem, detail }` (see `sshFailure`) to refuse, as the host rejects. */
  openTunnel: (args: { destination: string; remotePort: number; remoteHost?: string }) => {
    localPort: number;
  };
  trustHostKey: (args: { destination: string; fingerprint: string }) => void;
  state: TunnelState;
  /** Sets the tunnel's state and tells every window, as the host does when the tunnel changes. */
  announce: (state: TunnelState) => void;
}

export const noTunnel: TunnelState = { status: 'none', destination: '', localPort: 0 };

/** The error the host rejects an ssh call with. */
export function sshFailure(problem: SshProblem, detail: string): Error {
  return new Error(`${problem}: ${detail}`);
}

export interface FakeHost {
  api: HostApi;
  /** File texts by path, as the host would find them on disk. */
  disk: Map<string, string>;
  /** Credential-store secrets, keyed by service and account. */
  secrets: Map<string, string>;
  /** While false every credential call fails, like a locked or missing keyring. */
  credentialsAvailable: boolean;
  /**
   * While false the credential store keeps values for this session only, as the host does on a
   * desktop without a keyring: `set` answers `persisted: false` and `probe` says why.
   */
  credentialsKept: boolean;
  /** While false every save fails, like a read-only configuration folder. */
  savesAllowed: boolean;
  emitted: { name: string; payload?: Json }[];
  /** Desktop notifications posted, in order. */
  notifications: { title: string; body: string; tag: string }[];
  ssh: FakeSsh;
  /** The pins the page last gave the host: origin → fingerprint. */
  certificatePins: Record<string, string>;
  /** Does what the host does when the user clicks the notification with this tag. */
  clickNotification(tag: string): void;
  /** Keeps credential calls waiting until the returned function is called. */
  holdCredentials(): () => void;
  /** The parsed file at `path`, or undefined when there is none. */
  readFile(path: string): JsonObject | undefined;
}

export function secretKey(service: string, account: string): string {
  return `${service}/${account}`;
}

/** Runs `work` now and settles with its outcome a turn later. */
function answerLater<T>(work: () => T): Promise<T> {
  let outcome: { value: T } | { error: unknown };
  try {
    outcome = { value: work() };
  } catch (error) {
    outcome = { error };
  }
  return Promise.resolve().then(() => {
    if ('error' in outcome) throw outcome.error;
    return outcome.value;
  });
}

function unavailable(facility: string): never {
  throw new Error(`${facility} is not available in the fake host`);
}

export function createFakeHost(): FakeHost {
  const copies = new Map<string, JsonObject>();
  /** Paths whose copy changed since its last load or save. */
  const unsaved = new Set<string>();
  const listeners = new Map<number, { name: string; action: (event: HostEvent) => void }>();
  let nextHandle = 1;
  let nextEventId = 1;
  let credentialGate: Promise<void> = Promise.resolve();
  const notificationWatchers = new Set<(tag: string) => void>();
  const tunnelWatchers = new Set<(state: TunnelState) => void>();
  const sshCall = <T>(name: string, args: Json, work: () => T): Promise<T> => {
    fake.ssh.calls.push({ name, args });
    return answerLater(work);
  };

  const copyOf = (path: string): JsonObject => {
    let copy = copies.get(path);
    if (!copy) {
      copy = {};
      copies.set(path, copy);
    }
    return copy;
  };

  const credentialCall = async <T>(action: () => T): Promise<T> => {
    await credentialGate;
    if (!fake.credentialsAvailable) throw new Error('The secret service is not available');
    return action();
  };

  const api: HostApi = {
    invoke: () => Promise.reject(new Error('commands are not available in the fake host')),
    settings: () =>
      Promise.resolve({
        accountUrl: 'http://127.0.0.1:9',
        portalUrl: 'https://portal.example',
        docsUrl: 'https://docs.example',
      }),
    event: {
      emit: async (name, payload) => {
        await Promise.resolve();
        fake.emitted.push(payload === undefined ? { name } : { name, payload });
        const id = nextEventId++;
        for (const listener of listeners.values()) {
          if (listener.name === name) listener.action({ name, payload, id });
        }
      },
      listen: (name, action) => {
        const handle = nextHandle++;
        listeners.set(handle, { name, action });
        return handle;
      },
      unlisten: (handle) => {
        listeners.delete(handle);
      },
    },
    window: {
      label: 'main',
      labels: () => ['main'],
      onLabelsChanged: () => unavailable('window labels'),
      create: () => unavailable('window creation'),
      focus: () => unavailable('window focus'),
      close: () => unavailable('window close'),
      hide: () => unavailable('window hide'),
      // Pages retitle their window as they show content; the fake has no title to change.
      setTitle: () => Promise.resolve(),
      onFocusChanged: () => unavailable('focus notices'),
    },
    path: {
      configDir: () => Promise.resolve(fakeConfigDir),
      downloadDir: () => Promise.resolve('/home/tester/Downloads/'),
      join: (...parts) => Promise.resolve(parts.join('/')),
    },
    store: {
      // Like the host, each call does its work when it arrives, so calls take effect in the
      // order they were made whoever awaits what; the answers come back asynchronously.
      load: (path) =>
        answerLater(() => {
          const text = fake.disk.get(path);
          if (text === undefined) throw new Error(`${path} does not exist`);
          let parsed: unknown;
          try {
            parsed = JSON.parse(text);
          } catch {
            throw new Error(`${path} is not JSON`);
          }
          if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
            throw new Error(`${path} does not hold a JSON object`);
          }
          if (!unsaved.has(path)) copies.set(path, parsed as JsonObject);
        }),
      save: (path) =>
        answerLater(() => {
          if (!fake.savesAllowed) throw new Error(`Permission denied: ${path}`);
          fake.disk.set(path, JSON.stringify(copyOf(path)));
          unsaved.delete(path);
        }),
      get: (path, key) => Promise.resolve(copyOf(path)[key] ?? null),
      set: (path, key, value) => {
        copyOf(path)[key] = value;
        unsaved.add(path);
        return Promise.resolve();
      },
      delete: (path, key) => {
        const copy = copies.get(path);
        if (copy !== undefined && Object.hasOwn(copy, key)) {
          delete copy[key];
          unsaved.add(path);
        }
        return Promise.resolve();
      },
      reset: (path) => {
        copies.set(path, {});
        unsaved.add(path);
        return Promise.resolve();
      },
    },
    opener: { open: () => unavailable('the default browser') },
    credentials: {
      get: (service, account) =>
        credentialCall(() => fake.secrets.get(secretKey(service, account)) ?? null),
      set: (service, account, secret) =>
        credentialCall(() => {
          fake.secrets.set(secretKey(service, account), secret);
          return { persisted: fake.credentialsKept };
        }),
      delete: (service, account) =>
        credentialCall(() => {
          fake.secrets.delete(secretKey(service, account));
        }),
      probe: () =>
        Promise.resolve(
          !fake.credentialsAvailable
            ? { persistent: false, reason: 'The secret service is not available' }
            : fake.credentialsKept
              ? { persistent: true, reason: '' }
              : { persistent: false, reason: 'No keyring service is running on this desktop.' },
        ),
    },
    ssh: {
      findServers: (args) =>
        sshCall('findServers', args, () => fake.ssh.findServers(args.destination)),
      trustHostKey: (args) =>
        sshCall('trustHostKey', args, () => {
          fake.ssh.trustHostKey(args);
          return null;
        }),
      openTunnel: (args) =>
        sshCall('openTunnel', args, () => {
          const { localPort } = fake.ssh.openTunnel(args);
          fake.ssh.announce({ status: 'up', destination: args.destination, localPort });
          return { localPort };
        }),
      closeTunnel: () =>
        sshCall('closeTunnel', {}, () => {
          fake.ssh.announce(noTunnel);
          return null;
        }),
      tunnelState: () => sshCall('tunnelState', {}, () => ({ ...fake.ssh.state })),
      onStateChanged: (action) => {
        tunnelWatchers.add(action);
        return () => tunnelWatchers.delete(action);
      },
    },
    notifications: {
      post: (notification) => {
        fake.notifications.push({ ...notification });
        return Promise.resolve();
      },
      onClicked: (action) => {
        notificationWatchers.add(action);
        return () => notificationWatchers.delete(action);
      },
    },
    net: {
      request: () => unavailable('the network'),
      wsOpen: () => unavailable('the network'),
      wsSend: () => unavailable('the network'),
      wsClose: () => unavailable('the network'),
      setCertificatePins: (pins) => {
        fake.certificatePins = { ...pins };
        return Promise.resolve();
      },
      certificate: () => unavailable('the network'),
    },
  };

  const fake: FakeHost = {
    api,
    disk: new Map(),
    secrets: new Map(),
    credentialsAvailable: true,
    credentialsKept: true,
    savesAllowed: true,
    emitted: [],
    notifications: [],
    certificatePins: {},
    ssh: {
      calls: [],
      findServers: () => ({ kind: 'failed', problem: 'hostUnreachable', detail: 'no such host' }),
      openTunnel: () => {
        throw sshFailure('hostUnreachable', 'no such host');
      },
      trustHostKey: () => undefined,
      state: noTunnel,
      announce: (state) => {
        fake.ssh.state = state;
        tunnelWatchers.forEach((action) => action({ ...state }));
      },
    },
    clickNotification: (tag) => notificationWatchers.forEach((action) => action(tag)),
    holdCredentials: () => {
      let release!: () => void;
      credentialGate = new Promise<void>((resolve) => {
        release = resolve;
      });
      return release;
    },
    readFile: (path) => {
      const text = fake.disk.get(path);
      return text === undefined ? undefined : (JSON.parse(text) as JsonObject);
    },
  };
  return fake;
}

/** Puts a fresh fake host on `window`, as the native host injects the real one. */
export function installFakeHost(): FakeHost {
  const fake = createFakeHost();
  window.__host = fake.api;
  return fake;
}
