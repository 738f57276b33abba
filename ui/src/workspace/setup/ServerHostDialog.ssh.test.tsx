import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FindServersAnswer, JupyterOnServer } from '../../bridge/hostApi';
import {
  type FakeHost,
  fakeConfigDir,
  installFakeHost,
  secretKey,
  sshFailure,
} from '../../bridge/testing/fakeHost';
import { fakeTransport, switchableTransport } from '../../bridge/testing/fakeTransport';
import { tokenCredentialFor } from '../knownServers';
import { useSettingsStore } from '../settingsStore';
import { useTunnelStore } from '../sshTunnel';
import { showDialog } from '../testing/showDialog';
import { ServerHostDialog } from './ServerHostDialog';

const served = switchableTransport();
const settingsFile = `${fakeConfigDir}/setting.json`;
const TOKEN = 'found-token';
const found: JupyterOnServer = {
  url: 'http://localhost:8888/user/alice/',
  port: 8888,
  baseUrl: '/user/alice/',
  rootDir: '/srv/work',
  hasToken: true,
  token: TOKEN,
};
const hostKey = { host: '127.0.0.1', keyType: 'ssh-ed25519', fingerprint: 'SHA256:abc123' };

let host: FakeHost;

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  host.disk.set(settingsFile, JSON.stringify({ isFirstLogin: false }));
  await host.api.store.load(settingsFile);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  useTunnelStore.setState(useTunnelStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  useSettingsStore.setState({ config: { isFirstLogin: false } });
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function findOn(destination: string) {
  const user = userEvent.setup();
  await user.click(screen.getByRole('tab', { name: 'Connect through SSH' }));
  const field = screen.getByLabelText('SSH destination');
  expect(field).toHaveFocus();
  await user.type(field, `${destination}{Enter}`);
  return user;
}

describe('Server Host dialog through SSH', () => {
  it('trusts an unknown host key only by its button, finds the server and keeps it with its token', async () => {
    let trusted = false;
    host.ssh.findServers = (): FindServersAnswer =>
      trusted ? { kind: 'servers', servers: [found] } : { kind: 'unknownHostKey', hostKey };
    host.ssh.trustHostKey = () => {
      trusted = true;
    };
    host.ssh.openTunnel = () => ({ localPort: 40123 });
    const transport = fakeTransport(() => ({ status: 200, headers: {}, body: '{"started":"x"}' }));
    served.install(transport);
    const onClose = showDialog(ServerHostDialog, served);

    const user = await findOn('alice@gpu:2222');
    const panel = await screen.findByRole('group', { name: 'SSH host key' });
    expect(panel).toHaveTextContent('ssh-ed25519');
    expect(panel).toHaveTextContent('SHA256:abc123');
    expect(host.ssh.calls.map(({ name }) => name)).toEqual(['findServers']);
    await user.click(within(panel).getByRole('button', { name: 'Trust this host key' }));

    const list = await screen.findByRole('radiogroup', { name: 'Jupyter servers found' });
    expect(list).toHaveTextContent('/srv/work');
    expect(list).toHaveTextContent('token set');
    expect(screen.getByLabelText('Port on the SSH host')).toHaveValue('8888');
    await user.click(screen.getByRole('button', { name: 'OK' }));

    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
    expect(host.ssh.calls).toEqual([
      { name: 'findServers', args: { destination: 'ssh://alice@gpu:2222' } },
      {
        name: 'trustHostKey',
        args: { destination: 'ssh://alice@gpu:2222', fingerprint: 'SHA256:abc123' },
      },
      { name: 'findServers', args: { destination: 'ssh://alice@gpu:2222' } },
      {
        name: 'openTunnel',
        args: { destination: 'ssh://alice@gpu:2222', remotePort: 8888, remoteHost: 'localhost' },
      },
    ]);
    // The server was asked through the tunnel's local end, with the found token.
    expect(transport.requests[0]?.url).toBe('http://127.0.0.1:40123/user/alice/api/status');
    expect(transport.requests[0]?.headers?.Authorization).toBe(`token ${TOKEN}`);
    const saved = host.readFile(settingsFile);
    expect(saved).toMatchObject({
      sshDestination: 'alice@gpu:2222',
      jupyterIp: 'http://localhost/user/alice/',
      jupyterPort: '8888',
    });
    expect(JSON.stringify(saved)).not.toContain(TOKEN);
    const entry = tokenCredentialFor('ssh alice@gpu:2222 8888/user/alice');
    expect(host.secrets.get(secretKey(entry.service, entry.account))).toBe(TOKEN);
    // The whole path through the dialog, step by step: more than a busy machine's 20 s.
  }, 60_000);

  it('refuses a changed host key with no way to accept it', async () => {
    host.ssh.findServers = () => ({
      kind: 'failed',
      problem: 'hostKeyChanged',
      detail: 'Host key verification failed.',
    });
    served.install(fakeTransport(() => Promise.reject(new Error('unused'))));
    showDialog(ServerHostDialog, served);
    await findOn('gpu-box');
    expect(await screen.findByText(/SSH host key changed/)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /trust/i })).toBeNull();
    expect(screen.getByRole('button', { name: 'Try Again' })).toBeInTheDocument();
  });

  it.each<[string, () => FindServersAnswer, RegExp]>([
    [
      'the host has no jupyter',
      () => ({ kind: 'failed', problem: 'noJupyter', detail: '' }),
      /No jupyter command was found on the SSH host/,
    ],
    [
      'a key the server refuses',
      () => ({
        kind: 'failed',
        problem: 'authenticationRefused',
        detail: 'root@127.0.0.1: Permission denied (publickey).',
      }),
      /SSH authentication refused.*Permission denied \(publickey\)/,
    ],
    [
      'a host call that fails',
      () => {
        throw new Error('destination: not allowed');
      },
      /SSH failed\. \(destination: not allowed\)/,
    ],
  ])('says so at the destination when %s', async (_case, answer, words) => {
    host.ssh.findServers = answer;
    served.install(fakeTransport(() => Promise.reject(new Error('unused'))));
    showDialog(ServerHostDialog, served);
    await findOn('gpu-box');
    await waitFor(() =>
      expect(screen.getByLabelText('SSH destination')).toHaveAccessibleDescription(words),
    );
    expect(screen.getByLabelText('SSH destination')).toHaveAttribute('aria-invalid', 'true');
  });

  it('shows the command to start a server when none runs, and takes a port by hand', async () => {
    host.ssh.findServers = () => ({ kind: 'servers', servers: [] });
    host.ssh.openTunnel = () => {
      throw sshFailure('forwardRefused', 'channel 2: open failed');
    };
    served.install(fakeTransport(() => Promise.reject(new Error('unused'))));
    showDialog(ServerHostDialog, served);
    const user = await findOn('gpu-box');
    expect(await screen.findByText('jupyter server --no-browser --port 8888')).toBeInTheDocument();
    // OK now asks for a port rather than the host again.
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(screen.getByLabelText('Port on the SSH host')).toHaveAttribute('aria-invalid', 'true');

    await user.type(screen.getByLabelText('Port on the SSH host'), '8890{Enter}');
    await waitFor(() =>
      expect(screen.getByLabelText('SSH destination')).toHaveAccessibleDescription(
        /SSH forward refused/,
      ),
    );
    expect(host.ssh.calls.at(-1)).toEqual({
      name: 'openTunnel',
      args: { destination: 'gpu-box', remotePort: 8890, remoteHost: 'localhost' },
    });
    expect(host.readFile(settingsFile)).toEqual({ isFirstLogin: false });
  });
});
