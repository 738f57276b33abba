// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../shared/queryClient';
import { type FakeHost, fakeConfigDir, installFakeHost } from '../bridge/testing/fakeHost';
import { useContentsStore } from './contentsModel';
import { logoutFromSettingsMenu, logoutFromTray } from './logout';
import { useSettingsStore } from './settingsStore';

const settingsFile = `${fakeConfigDir}/setting.json`;
const selection = 'proj/Trained models/run1';

let host: FakeHost;

/** Records the navigation together with the events emitted before it. */
function recordingNavigate() {
  const seen: { path: string; eventsBefore: number }[] = [];
  const navigate = (path: string) => {
    seen.push({ path, eventsBefore: host.emitted.length });
  };
  return { navigate, seen };
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  await useSettingsStore.getState().saveConfigInfo({
    username: 'ada@example.com',
    password: 'pw',
    isRemember: true,
    isFirstLogin: false,
    jupyterIp: 'http://gpu.example',
    jupyterPort: '8888',
  });
  useContentsStore.setState({ selectedPath: selection });
});

afterEach(() => {
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  vi.restoreAllMocks();
});

describe('logout', () => {
  it('from the settings menu forgets everything, then tells the host, then shows the login page', async () => {
    const queryClient = createQueryClient();
    queryClient.setQueryData(['contents', 'old'], ['cached']);
    const { navigate, seen } = recordingNavigate();

    await logoutFromSettingsMenu({ queryClient, navigate });

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(host.secrets.size).toBe(0);
    expect(queryClient.getQueryData(['contents', 'old'])).toBeUndefined();
    expect(useContentsStore.getState().selectedPath).toBeNull();
    expect(host.emitted).toEqual([{ name: 'transfer-login-info', payload: false }]);
    expect(seen).toEqual([{ path: '/login', eventsBefore: 1 }]);
  });

  it('from the tray shows the login page before telling the host and keeps the selection', async () => {
    const { navigate, seen } = recordingNavigate();

    await logoutFromTray({ navigate });

    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
    expect(host.secrets.size).toBe(0);
    expect(useContentsStore.getState().selectedPath).toBe(selection);
    expect(seen).toEqual([{ path: '/login', eventsBefore: 0 }]);
    expect(host.emitted).toEqual([{ name: 'transfer-login-info', payload: false }]);
  });

  it('still signs out when the settings cannot be saved', async () => {
    host.savesAllowed = false;
    const { navigate, seen } = recordingNavigate();

    await logoutFromTray({ navigate });

    expect(useSettingsStore.getState().config).toEqual({ isFirstLogin: false });
    expect(seen.map((step) => step.path)).toEqual(['/login']);
    expect(host.emitted).toEqual([{ name: 'transfer-login-info', payload: false }]);
  });
});
