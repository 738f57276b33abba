import { ThemeProvider } from '@mui/material/styles';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, fakeConfigDir, installFakeHost } from '../../bridge/testing/fakeHost';
import { theme } from '../../shared/widgets/theme';
import { LoginPage } from './LoginPage';
import { useSettingsStore } from '../settingsStore';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
} from '../../bridge/testing/fakeTransport';
import type { TransportResponse } from '../../bridge/transport';
import { switchableTransport } from '../../bridge/testing/fakeTransport';

import { TransportProvider } from '../connectionContext';

const served = switchableTransport();

const settingsFile = `${fakeConfigDir}/setting.json`;
const loginUrl = 'http://127.0.0.1:9/api/v3/auth/login';

let host: FakeHost;

function serveLogin(answer: () => TransportResponse | Promise<TransportResponse>): FakeTransport {
  const transport = fakeTransport(answer);
  served.install(transport);
  return transport;
}

function showLoginPage() {
  const router = createMemoryRouter(
    [
      { path: '/login', element: <LoginPage /> },
      { path: '/main/guide', element: <p>guide</p> },
    ],
    { initialEntries: ['/login'] },
  );
  render(
    <ThemeProvider theme={theme}>
      <TransportProvider transport={served}>
        <RouterProvider router={router} />
      </TransportProvider>
    </ThemeProvider>,
  );
  return router;
}

async function fillIn(username: string, password: string) {
  const user = userEvent.setup();
  await user.type(screen.getByLabelText('Email address'), username);
  await user.type(screen.getByLabelText('Password'), password);
  return user;
}

function loginButton() {
  return screen.getByRole('button', { name: 'Login' });
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  // As the splash page leaves it: the settings file loaded into the host's copy.
  host.disk.set(settingsFile, JSON.stringify({ isFirstLogin: true }));
  await host.api.store.load(settingsFile);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('login page', () => {
  it('keeps Login disabled and shows the first failing rule while the form is invalid', async () => {
    const transport = serveLogin(() => jsonResponse(200, {}));
    showLoginPage();
    expect(loginButton()).toBeDisabled();

    const user = await fillIn('ada@example.c', 'x');
    expect(screen.getByText('Invalid email address format')).toBeInTheDocument();
    expect(loginButton()).toBeDisabled();
    await user.keyboard('{Enter}');

    await user.clear(screen.getByLabelText('Password'));
    expect(screen.getByText('Pasword is Required')).toBeInTheDocument();
    await user.clear(screen.getByLabelText('Email address'));
    expect(screen.getByText('Email is Required')).toBeInTheDocument();
    expect(transport.requests).toEqual([]);
  });

  it('without a keyring signs in for this session only, says so and offers no "Remember me"', async () => {
    host.credentialsKept = false;
    serveLogin(() => jsonResponse(200, { access_token: 't' }));
    const router = showLoginPage();

    expect(await screen.findByTestId('not-remembered')).toHaveTextContent(
      'your account will not be remembered after the app restarts',
    );
    expect(screen.getByLabelText('Remember me')).toBeDisabled();
    const user = await fillIn('ada@example.com', 'pw');
    await user.keyboard('{Enter}');

    await waitFor(() => expect(router.state.location.pathname).toBe('/main/guide'));
    expect(host.readFile(settingsFile)).toEqual({
      isFirstLogin: true,
      username: 'ada@example.com',
      isRemember: false,
    });
    expect(useSettingsStore.getState().config?.password).toBe('pw');
  });

  it('stores a remembered account, goes to the welcome page, then tells the host', async () => {
    const transport = serveLogin(() => jsonResponse(200, { access_token: 't' }));
    const router = showLoginPage();

    const user = await fillIn('ada+ml@example.com', 'p+w');
    await user.click(screen.getByLabelText('Remember me'));
    await user.keyboard('{Enter}');

    await waitFor(() => expect(router.state.location.pathname).toBe('/main/guide'));
    expect(transport.requests).toEqual([
      {
        method: 'POST',
        url: loginUrl,
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'username=ada%2Bml%40example.com&password=p%2Bw',
      },
    ]);
    expect(host.readFile(settingsFile)).toEqual({
      isFirstLogin: true,
      username: 'ada+ml@example.com',
      isRemember: true,
    });
    expect([...host.secrets.values()]).toEqual(['p+w']);
    await waitFor(() =>
      expect(host.emitted).toEqual([{ name: 'transfer-login-info', payload: true }]),
    );
  });

  it.each([
    [
      'a refusal with a message',
      () => jsonResponse(401, { message: 'Invalid email or password.' }),
      'Invalid email or password.',
    ],
    [
      'a refusal without a message',
      () => jsonResponse(502, undefined),
      'The sign-in service refused the login (status 502).',
    ],
    [
      'no answer',
      () => Promise.reject(new Error('Could not connect: Connection refused')),
      'Cannot reach the sign-in service: Could not connect: Connection refused',
    ],
  ])('after %s stays usable and stores nothing', async (_, answer, message) => {
    serveLogin(answer);
    const router = showLoginPage();
    const before = host.disk.get(settingsFile);

    const user = await fillIn('ada@example.com', 'wrong');
    await user.click(loginButton());

    await waitFor(() => expect(loginButton()).toBeEnabled());
    expect(screen.queryByRole('progressbar')).not.toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(router.state.location.pathname).toBe('/login');
    expect(host.disk.get(settingsFile)).toBe(before);
    expect(host.secrets.size).toBe(0);
    expect(useSettingsStore.getState().config).toBeNull();
    expect(host.emitted).toEqual([]);
    expect(screen.getByLabelText('Email address')).toHaveValue('ada@example.com');
  });

  it('stays on the page with a message when an accepted account cannot be kept', async () => {
    serveLogin(() => ({ status: 200, headers: {}, body: '{}' }));
    host.credentialsAvailable = false;
    const router = showLoginPage();

    const user = await fillIn('ada@example.com', 'secret');
    await user.click(loginButton());

    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Your account could not be saved on this computer: Could not store the password in the credential store: The secret service is not available',
    );
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: true });
    expect(router.state.location.pathname).toBe('/login');
    expect(host.emitted).toEqual([]);
    expect(loginButton()).toBeEnabled();
  });

  it('clears the shown message when a new attempt starts', async () => {
    let release = () => undefined as void;
    const answers = [
      () => jsonResponse(401, { message: 'Invalid email or password.' }),
      () =>
        new Promise<TransportResponse>((resolve) => {
          release = () => resolve(jsonResponse(401, {}));
        }),
    ];
    serveLogin(() => (answers.shift() ?? answers[0])());
    showLoginPage();
    const user = await fillIn('ada@example.com', 'wrong');
    await user.click(loginButton());
    await screen.findByRole('alert');

    await user.click(loginButton());
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    release();
    await waitFor(() => expect(loginButton()).toBeEnabled());
  });
});
