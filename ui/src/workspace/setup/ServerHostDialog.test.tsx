import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeHost,
  fakeConfigDir,
  installFakeHost,
  secretKey,
} from '../../bridge/testing/fakeHost';
import { ServerHostDialog } from './ServerHostDialog';
import { tokenCredential, useSettingsStore } from '../settingsStore';
import {
  type FakeTransport,
  fakeTransport,
  type Responder,
} from '../../bridge/testing/fakeTransport';
import { showDialog } from '../testing/showDialog';
import { switchableTransport } from '../../bridge/testing/fakeTransport';

const served = switchableTransport();

const settingsFile = `${fakeConfigDir}/setting.json`;
const savedServer = { jupyterIp: 'http://old.example', jupyterPort: '8888', projectPath: 'demo' };

let host: FakeHost;

function serve(respond: Responder): FakeTransport {
  const transport = fakeTransport(respond);
  served.install(transport);
  return transport;
}

async function typeServer(ip: string, port: string) {
  const user = userEvent.setup();
  await user.clear(screen.getByLabelText('IP Address'));
  await user.type(screen.getByLabelText('IP Address'), ip);
  await user.clear(screen.getByLabelText('Port'));
  await user.type(screen.getByLabelText('Port'), port);
  return user;
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  host.disk.set(settingsFile, JSON.stringify({ isFirstLogin: false, ...savedServer }));
  await host.api.store.load(settingsFile);
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  useSettingsStore.setState({ config: { ...savedServer, isFirstLogin: false } });
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('Server Host dialog', () => {
  it('opens with the saved server', () => {
    serve(() => Promise.reject(new Error('unused')));
    showDialog(ServerHostDialog, served);
    expect(screen.getByLabelText('IP Address')).toHaveValue('http://old.example');
    expect(screen.getByLabelText('Port')).toHaveValue('8888');
  });

  it.each([
    [
      'a server that does not answer',
      () => Promise.reject(new Error('Connection refused')),
      'The connection was refused: nothing listens at this address and port.',
    ],
    [
      'a status outside 2xx',
      () => ({ status: 404, headers: {}, body: '' }),
      'No Jupyter server answers at this address (status 404).',
    ],
    [
      'a web server that is not a Jupyter server',
      () => ({ status: 200, headers: {}, body: '<html>welcome</html>' }),
      'The server at this address is not a Jupyter server.',
    ],
  ])(
    'after %s offers Try Again with the reason, keeps the values and saves nothing',
    async (_, answer, reason) => {
      const transport = serve(answer);
      const onClose = showDialog(ServerHostDialog, served);
      const before = host.disk.get(settingsFile);

      const user = await typeServer('http://gpu.example', '9999');
      await user.click(screen.getByRole('button', { name: 'OK' }));

      const retry = await screen.findByRole('button', { name: 'Try Again' });
      expect(transport.requests.map((request) => request.url)).toEqual([
        'http://gpu.example:9999/api/status',
      ]);
      expect(screen.getByLabelText('IP Address')).toHaveValue('http://gpu.example');
      expect(screen.getByLabelText('IP Address')).toHaveAttribute('aria-invalid', 'true');
      expect(screen.getByLabelText('Port')).toHaveAttribute('aria-invalid', 'true');
      expect(screen.queryByText('failed to connect')).not.toBeInTheDocument();
      expect(screen.getByText(reason)).toBeInTheDocument();
      expect(host.disk.get(settingsFile)).toBe(before);
      expect(useSettingsStore.getState().config).toMatchObject(savedServer);
      expect(onClose).not.toHaveBeenCalled();

      await user.type(screen.getByLabelText('Port'), '0');
      expect(retry).toHaveTextContent('OK');
      expect(screen.queryByText(reason)).not.toBeInTheDocument();
    },
  );

  it('tells a missing token from a wrong one, and keeps the right one in the credential store', async () => {
    const transport = serve((request) =>
      request.headers?.Authorization === 'token right'
        ? { status: 200, headers: {}, body: '{"started":"now"}' }
        : { status: 403, headers: {}, body: '' },
    );
    const onClose = showDialog(ServerHostDialog, served);
    expect(screen.getByLabelText('Token')).not.toBeVisible();

    const user = await typeServer('https://gpu.example.com/user/alice/', '443');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('The server asks for a token')).toBeInTheDocument();
    await waitFor(() => expect(screen.getByLabelText('Token')).toBeVisible());

    await user.type(screen.getByLabelText('Token'), 'wrong');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('The token was refused')).toBeInTheDocument();

    await user.clear(screen.getByLabelText('Token'));
    await user.type(screen.getByLabelText('Token'), ' right ');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce(), { timeout: 3000 });

    expect(transport.requests[0].url).toBe('https://gpu.example.com/user/alice/api/status');
    expect(host.secrets.get(secretKey(tokenCredential.service, tokenCredential.account))).toBe(
      'right',
    );
    expect(host.disk.get(settingsFile)).not.toContain('right');
    expect(host.readFile(settingsFile)).toMatchObject({
      jupyterIp: 'https://gpu.example.com/user/alice/',
      jupyterPort: '443',
    });
  });

  it('refuses an address without a scheme before asking anything', async () => {
    const transport = serve(() => Promise.reject(new Error('unused')));
    showDialog(ServerHostDialog, served);
    const user = await typeServer('192.168.0.10', '8888');
    await user.keyboard('{Enter}');
    expect(screen.getByText('IP address is invalid (http:// or https://)')).toBeInTheDocument();
    expect(screen.getByLabelText('IP Address')).toHaveFocus();
    expect(transport.requests).toEqual([]);
  });

  it('saves a server that answered, without a project, and closes', async () => {
    serve(() => ({ status: 200, headers: {}, body: '{"started":"now"}' }));
    const onClose = showDialog(ServerHostDialog, served);
    const user = await typeServer('http://gpu.example', '9999');
    await user.keyboard('{Enter}');

    await waitFor(() => expect(onClose).toHaveBeenCalledOnce(), { timeout: 3000 });
    expect(host.readFile(settingsFile)).toEqual({
      isFirstLogin: false,
      jupyterIp: 'http://gpu.example',
      jupyterPort: '9999',
      projectPath: '',
    });
    expect(useSettingsStore.getState().config).toMatchObject({
      jupyterIp: 'http://gpu.example',
      jupyterPort: '9999',
      projectPath: '',
    });
  });
});
