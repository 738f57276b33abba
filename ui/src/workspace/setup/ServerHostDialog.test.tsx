import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeHost,
  fakeConfigDir,
  installFakeHost,
  secretKey,
} from '../../bridge/testing/fakeHost';
import { ServerHostDialog } from './ServerHostDialog';
import type { ServerCertificate } from '../../bridge/hostApi';
import { tokenCredentialFor } from '../knownServers';
import { useSettingsStore } from '../settingsStore';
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
  it('opens with the saved server, the focus in its first field', () => {
    serve(() => Promise.reject(new Error('unused')));
    showDialog(ServerHostDialog, served);
    expect(screen.getByLabelText('IP Address')).toHaveValue('http://old.example');
    expect(screen.getByLabelText('Port')).toHaveValue('8888');
    expect(screen.getByLabelText('IP Address')).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Advanced' })).toHaveAttribute(
      'aria-expanded',
      'false',
    );
  });

  it("shows a saved token only beside its own server's address and never sends it elsewhere", async () => {
    const entry = tokenCredentialFor('http://old.example:8888');
    host.secrets.set(secretKey(entry.service, entry.account), 'old-token');
    useSettingsStore.setState({ config: { ...savedServer, jupyterToken: 'old-token' } });
    const transport = serve(() => ({ status: 403, headers: {}, body: '' }));
    showDialog(ServerHostDialog, served);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Advanced' }));
    expect(screen.getByLabelText('Token')).toHaveValue('old-token');

    await typeServer('http://new.example', '8888');
    expect(screen.getByLabelText('Token')).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('The server asks for a token')).toBeInTheDocument();
    expect(transport.requests.map((request) => request.headers?.Authorization)).toEqual([
      undefined,
    ]);
    // Told at the field at fault, and only that one turns red.
    expect(screen.getByLabelText('Token')).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByLabelText('Token')).toHaveAccessibleDescription(
      'The server asks for a token',
    );
    expect(screen.getByLabelText('IP Address')).toHaveAttribute('aria-invalid', 'false');
    expect(screen.getByLabelText('Port')).toHaveAttribute('aria-invalid', 'false');

    await typeServer('http://old.example', '8888');
    await waitFor(() => expect(screen.getByLabelText('Token')).toHaveValue('old-token'));
  });

  it('offers the servers used before and fills their address in', async () => {
    const other = { jupyterIp: 'https://hub.example.com/user/ada/', jupyterPort: '443' };
    useSettingsStore.setState({
      config: { ...savedServer, recentServers: [savedServer, other] },
    });
    serve(() => Promise.reject(new Error('unused')));
    showDialog(ServerHostDialog, served);
    const list = screen.getByRole('group', { name: 'Servers used before' });
    const user = userEvent.setup();
    await user.click(
      within(list).getByRole('button', { name: 'https://hub.example.com:443/user/ada' }),
    );
    expect(screen.getByLabelText('IP Address')).toHaveValue(other.jupyterIp);
    expect(screen.getByLabelText('Port')).toHaveValue('443');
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
    const entry = tokenCredentialFor('https://gpu.example.com:443/user/alice');
    expect(host.secrets.get(secretKey(entry.service, entry.account))).toBe('right');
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
      recentServers: [{ jupyterIp: 'http://gpu.example', jupyterPort: '9999' }],
    });
    expect(useSettingsStore.getState().config).toMatchObject({
      jupyterIp: 'http://gpu.example',
      jupyterPort: '9999',
      projectPath: '',
    });
  });

  describe('a certificate the system does not trust', () => {
    const certificate = (byte: string): ServerCertificate => ({
      fingerprint: Array.from({ length: 32 }, () => byte).join(':'),
      subject: 'CN=gpu.example.com',
      issuer: 'CN=gpu.example.com',
      validFrom: '2026-01-01T00:00:00Z',
      validUntil: '2027-01-01T00:00:00Z',
      problems: ['unknown-issuer', 'bad-identity'],
      trusted: false,
    });
    const shown = certificate('AB');
    const refusal = `The server's certificate is not trusted (SHA-256 ${shown.fingerprint}); nothing was sent to it`;

    it('is shown with its facts, and trusting it pins it to the origin and connects', async () => {
      host.api.net.certificate = () => Promise.resolve(shown);
      let pinned = false;
      const transport = serve(() =>
        pinned
          ? { status: 200, headers: {}, body: '{"started":"now"}' }
          : Promise.reject(new Error(refusal)),
      );
      const onClose = showDialog(ServerHostDialog, served);
      const user = await typeServer('https://gpu.example.com/', '8443');
      await user.click(screen.getByRole('button', { name: 'OK' }));

      const panel = await screen.findByTestId('server-certificate');
      expect(panel).toHaveTextContent(shown.fingerprint);
      expect(panel).toHaveTextContent('Made out to another host name than gpu.example.com');
      expect(panel).toHaveTextContent('2026-01-01 to 2027-01-01');
      pinned = true;
      await user.click(within(panel).getByRole('button', { name: 'Trust this certificate' }));

      await waitFor(() => expect(onClose).toHaveBeenCalledOnce(), { timeout: 3000 });
      expect(host.certificatePins).toEqual({ 'https://gpu.example.com:8443': shown.fingerprint });
      expect(host.readFile(settingsFile)?.certificatePins).toEqual(host.certificatePins);
      expect(transport.requests).toHaveLength(2);
    });

    it('when it has changed, names both fingerprints and can only forget the old one', async () => {
      const before = certificate('CD');
      const origin = 'https://gpu.example.com:8443';
      useSettingsStore.setState({
        config: { ...savedServer, certificatePins: { [origin]: before.fingerprint } },
      });
      host.api.net.certificate = () => Promise.resolve(shown);
      serve(() =>
        Promise.reject(
          new Error(
            `The server's certificate has changed: the trusted one is SHA-256 ${before.fingerprint}, the server now shows SHA-256 ${shown.fingerprint}; nothing was sent to it`,
          ),
        ),
      );
      showDialog(ServerHostDialog, served);
      const user = await typeServer('https://gpu.example.com/', '8443');
      await user.click(screen.getByRole('button', { name: 'OK' }));

      const panel = await screen.findByTestId('server-certificate');
      expect(panel).toHaveTextContent("The server's certificate has changed");
      expect(panel).toHaveTextContent(before.fingerprint);
      expect(panel).toHaveTextContent(shown.fingerprint);
      expect(within(panel).queryByRole('button', { name: 'Trust this certificate' })).toBeNull();

      await user.click(
        within(panel).getByRole('button', { name: 'Forget the trusted certificate' }),
      );
      await waitFor(() => expect(host.certificatePins).toEqual({}));
      // Looked at again, the new certificate is one to decide about, not to take silently.
      expect(
        await within(await screen.findByTestId('server-certificate')).findByRole('button', {
          name: 'Trust this certificate',
        }),
      ).toBeInTheDocument();
    });
  });
});
