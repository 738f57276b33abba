import { act, render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { passwordCredential, useSettingsStore } from '../workspace/settingsStore';
import { AppRoot } from './AppRoot';
import { hostTransport } from '../bridge/hostTransport';
import { appRoutes } from './routes';
import {
  type FakeHost,
  fakeConfigDir,
  installFakeHost,
  secretKey,
} from '../bridge/testing/fakeHost';
import { addFakeWindows } from '../bridge/testing/fakeWindows';

const settingsFile = `${fakeConfigDir}/setting.json`;
const passwordKey = secretKey(passwordCredential.service, passwordCredential.account);
const signedIn = { type: 'transfer-login-info' };

let host: FakeHost;

function storeAccount(settings: Record<string, unknown>, password?: string): void {
  host.disk.set(settingsFile, JSON.stringify(settings));
  if (password !== undefined) host.secrets.set(passwordKey, password);
}

function start(path: string) {
  const router = createMemoryRouter(appRoutes, { initialEntries: [path] });
  render(
    <AppRoot transport={hostTransport}>
      <RouterProvider router={router} />
    </AppRoot>,
  );
  return router;
}

async function passTime(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function loginInfoEvents() {
  return host.emitted.filter((event) => event.name === signedIn.type);
}

// The pages come as chunks of their own, loaded when first shown; loaded here once, a page's chunk
// is at hand within the test's fake time as it is in a window after its first page.
beforeAll(async () => {
  await Promise.all([
    import('../workspace/login/LoginPage'),
    import('../screens/MainScreen'),
    import('../screens/welcome/WelcomePage'),
    import('../screens/modelDetail/ModelPage'),
    import('../tasks/convert/ConvertPage'),
  ]);
});

beforeEach(async () => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  // The main frame follows the main window's focus.
  addFakeWindows(host);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('splash page', () => {
  it('shows the spinner for the one-second load, then the login page on a first start', async () => {
    const router = start('/');

    expect(screen.getByTestId('splash')).toHaveAttribute('aria-busy', 'true');
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    await passTime(999);
    expect(screen.getByTestId('splash')).toBeInTheDocument();
    await passTime(1);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/login');
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true });
  });

  it('sends a remembered sign-in to the model list and tells the host', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: true }, 'pw');
    const router = start('/');

    await passTime(1000);

    expect(screen.getByTestId('model-list')).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/main/list');
    expect(loginInfoEvents()).toContainEqual({ name: signedIn.type, payload: true });
  });

  it('forgets a sign-in that is not remembered, keeping isFirstLogin, and shows the login page', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: false, isFirstLogin: false }, 'pw');
    start('/');

    await passTime(1000);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(host.secrets.has(passwordKey)).toBe(false);
    expect(useSettingsStore.getState().config).toEqual({ isFirstLogin: false });
    expect(loginInfoEvents()).toEqual([]);
  });

  it('does not load the settings again on its way to the login page', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: false }, 'pw');
    start('/');
    await passTime(1000);

    await useSettingsStore
      .getState()
      .saveConfigInfo({ username: 'bob@example.com', password: 'new', isRemember: true });
    await passTime(2000);

    expect(useSettingsStore.getState().config?.username).toBe('bob@example.com');
  });

  it('reaches the login page when the credential store is unavailable', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: true }, 'pw');
    host.credentialsAvailable = false;
    const router = start('/');

    await passTime(1000);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/login');
  });

  it('reaches the login page when forgetting the account fails', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: false }, 'pw');
    start('/');
    await passTime(0);
    host.savesAllowed = false;

    await passTime(1000);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
  });
});

describe('auth guard', () => {
  it.each([
    ['an empty password', 'ada@example.com', ''],
    ['no password', 'ada@example.com', undefined],
    ['no username', '', 'pw'],
  ])('sends a stored account with %s to the login page', async (_, username, password) => {
    storeAccount({ username, isRemember: true }, password);
    const router = start('/main/list');

    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    await passTime(1000);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/login');
    // Replaced, not pushed: the guarded address is not left in the history.
    expect(router.state.historyAction).toBe('REPLACE');
    expect(loginInfoEvents()).toEqual([]);
  });

  it('shows a task page on its own once the window has loaded the settings', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: false }, 'pw');
    start('/main/examplecode/convert');

    await passTime(1000);

    expect(screen.getByTestId('task-page')).toHaveTextContent('convert');
    expect(screen.queryByTestId('model-list')).not.toBeInTheDocument();
    expect(loginInfoEvents()).toContainEqual({ name: signedIn.type, payload: true });
  });

  it('loads the settings again after a sign-out and then leaves for the login page', async () => {
    storeAccount({ username: 'ada@example.com', isRemember: true }, 'pw');
    // The page is a chunk of its own; loaded here, the route's lazy import settles at once.
    await import('../screens/visualization/VisualizationPage');
    start('/main/visualization');
    await passTime(1000);
    expect(screen.getByTestId('visualization-page')).toBeInTheDocument();

    await act(() => useSettingsStore.getState().resetConfig());
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    await passTime(1000);

    expect(screen.getByTestId('login-page')).toBeInTheDocument();
  });
});

describe('route table', () => {
  it('starts an unknown address over at the splash page', async () => {
    const router = start('/nowhere');
    await passTime(1000);

    expect(router.state.location.pathname).toBe('/login');
  });
});
