import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeConfigDir, type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
} from '../../bridge/testing/fakeTransport';
import { TransportProvider } from '../../workspace/connectionContext';
import { type Settings, useSettingsStore } from '../../workspace/settingsStore';
import { WelcomePage } from './WelcomePage';

let host: FakeHost;
let transport: FakeTransport;
let terminals: number;

const server = { jupyterIp: 'http://gpu', jupyterPort: '8888' };

async function showPage(config: Partial<Settings>) {
  await act(() => useSettingsStore.getState().saveConfigInfo(config));
  const shown = render(
    <TransportProvider transport={transport}>
      <WelcomePage />
    </TransportProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return shown;
}

const requests = (method: string) =>
  transport.requests
    .filter((request) => request.method === method)
    .map((request) => new URL(request.url).pathname);

beforeEach(async () => {
  host = installFakeHost();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  terminals = 0;
  transport = fakeTransport((request) =>
    request.method === 'POST'
      ? jsonResponse(200, { name: String(++terminals), last_activity: '' })
      : jsonResponse(204, undefined),
  );
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
});

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__host;
});

describe('welcome page', () => {
  it('shows the installed version once the server answered, and deletes that terminal', async () => {
    await showPage({ ...server, isFirstLogin: false });
    expect(screen.getByTestId('app-version')).toHaveTextContent('current version 0.1.16');
    expect(screen.queryByTestId('package-version')).not.toBeInTheDocument();

    const [socket] = transport.sockets;
    act(() => socket.handlers.onOpen());
    act(() => socket.handlers.onMessage(JSON.stringify(['stdout', '{"Version": "1.4.2"}\r\n'])));
    expect(screen.getByTestId('package-version')).toHaveTextContent('Python Package version 1.4.2');
    expect(requests('DELETE')).toEqual(['/api/terminals/1']);
  });

  it('opens no terminal without a server port, and still shows its own version', async () => {
    await showPage({ jupyterIp: 'http://gpu', jupyterPort: null, isFirstLogin: false });
    expect(requests('POST')).toEqual([]);
    expect(screen.queryByTestId('package-version')).not.toBeInTheDocument();
    expect(screen.getByTestId('app-version')).toHaveTextContent('current version 0.1.16');
  });

  it('asks again through a new terminal when the settings change, deleting the old one', async () => {
    await showPage({ ...server, isFirstLogin: false });
    await act(() => useSettingsStore.getState().saveConfigInfo({ projectPath: 'demo' }));
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(requests('POST')).toEqual(['/api/terminals', '/api/terminals']);
    expect(requests('DELETE')).toEqual(['/api/terminals/1']);
  });

  it('deletes its terminal when the page goes away', async () => {
    const { unmount } = await showPage({ ...server, isFirstLogin: false });
    expect(requests('DELETE')).toEqual([]);
    unmount();
    expect(requests('DELETE')).toEqual(['/api/terminals/1']);
  });
});

describe('first-use guide', () => {
  it('opens on a first login and clears the flag at once', async () => {
    await showPage({ isFirstLogin: true });
    expect(screen.getByTestId('first-use-guide')).toBeInTheDocument();
    expect(host.readFile(`${fakeConfigDir}/setting.json`)?.isFirstLogin).toBe(false);
    expect(useSettingsStore.getState().config?.isFirstLogin).toBe(false);
  });

  it('stays closed on a later login', async () => {
    await showPage({ isFirstLogin: false });
    expect(screen.queryByTestId('first-use-guide')).not.toBeInTheDocument();
  });

  it('goes through its four slides with Next, reads OK on the last and closes there', async () => {
    await showPage({ isFirstLogin: true });
    const headings = [];
    for (let slide = 0; slide < 4; slide += 1) {
      headings.push(within(screen.getByTestId('guide-slide')).getByRole('heading').textContent);
      const button = screen.getByRole('button', { name: slide === 3 ? 'OK' : 'Next' });
      fireEvent.click(button);
    }
    expect(headings).toEqual([
      '🥳 Welcome to Halyard 🥳',
      'Halyard Trainer',
      'Halyard Interface',
      'Create Project Directory',
    ]);
    await vi.waitFor(() => {
      expect(screen.queryByTestId('first-use-guide')).not.toBeInTheDocument();
    });
  });

  it('shows the slide of a clicked dot', async () => {
    await showPage({ isFirstLogin: true });
    fireEvent.click(screen.getByRole('tab', { name: 'Slide 3' }));
    expect(screen.getByTestId('guide-slide')).toHaveTextContent('Halyard Interface');
    expect(screen.getByRole('button', { name: 'Next' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: 'Slide 4' }));
    expect(screen.getByRole('button', { name: 'OK' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await vi.waitFor(() => {
      expect(screen.queryByTestId('first-use-guide')).not.toBeInTheDocument();
    });
  });
});
