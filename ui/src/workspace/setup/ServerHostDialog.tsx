import { zodResolver } from '@hookform/resolvers/zod';
import Button from '@mui/material/Button';
import Collapse from '@mui/material/Collapse';
import Stack from '@mui/material/Stack';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { useEffect, useRef, useState } from 'react';
import { type FieldErrors, useForm, useWatch } from 'react-hook-form';
import { reasonOf } from '../../bridge/errors';
import { host } from '../../bridge/host';
import { ExpandIcon } from '../../shared/widgets/icons';
import { FormTextField } from '../../shared/widgets/FormTextField';
import { useRefreshAllContents } from '../contentsPollingHooks';
import { hasServer, makeConnection, serverAddress, storedPort } from '../connection';
import { connectionFailureText, failureReason, isTokenFailure } from '../connectionFailure';
import { useTransport } from '../connectionContext';
import { getServerStatus } from '../jupyterClient';
import { type CertificatePins, originOf, type RecentServer, serverKey } from '../knownServers';
import { type CertificateQuestion, CertificatePanel } from './CertificatePanel';
import { certificateVerdict, isCertificateRefusal } from './certificateFacts';
import { type ServerHostForm, serverHostFormSchema } from './serverHostForm';
import { SetupDialog } from './SetupDialog';
import { useSettingsStore } from '../settingsStore';
import { sshFailureText } from '../sshServers';
import { holdTunnel, openTunnel, wantedTunnel } from '../sshTunnel';
import { SshServerSection } from './SshServerSection';
import { useSshServerChoice } from './useSshServerChoice';

/** How the server is reached: at its address, or through an SSH tunnel. */
type Way = 'address' | 'ssh';

const serverFields: readonly {
  name: Exclude<keyof ServerHostForm, 'token'>;
  label: string;
  placeholder: string;
  hint?: string;
}[] = [
  {
    name: 'ip',
    label: 'IP Address',
    placeholder: 'Server ip (with http or https)',
    hint: 'A base path may follow, as for a hub: https://gpu.example.com/user/alice/',
  },
  { name: 'port', label: 'Port', placeholder: 'Server port' },
];

const noServers: readonly RecentServer[] = [];
const noPins: CertificatePins = {};

/** Where a failure is told: under the address, or under the token. */
interface Failure {
  text: string;
  field: 'address' | 'token';
}

/**
 * Whose token the Token field holds: the saved token of the server a key names (null: of no
 * usable address), or one the user typed (null), which goes with whatever address is sent.
 */
type TokenSource = { server: string | null } | null;

const keyOf = ({ ip, port }: Pick<ServerHostForm, 'ip' | 'port'>) =>
  serverKey({ jupyterIp: ip, jupyterPort: port });

function savedServer(): ServerHostForm {
  const { config } = useSettingsStore.getState();
  return hasServer(config) && !config?.sshDestination
    ? {
        ip: config?.jupyterIp ?? '',
        port: config?.jupyterPort ?? '',
        token: config?.jupyterToken ?? '',
      }
    : { ip: '', port: '', token: '' };
}

function hostName(ip: string): string {
  return URL.canParse(ip) ? new URL(ip).hostname : ip;
}

/** Asks for the Jupyter server and keeps it only once a server has answered there. */
export function ServerHostDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const switchServer = useSettingsStore((state) => state.switchServer);
  const savedToken = useSettingsStore((state) => state.savedToken);
  const pinCertificate = useSettingsStore((state) => state.pinCertificate);
  const recentServers = useSettingsStore((state) => state.config?.recentServers) ?? noServers;
  const pins = useSettingsStore((state) => state.config?.certificatePins) ?? noPins;
  const transport = useTransport();
  const refreshAllContents = useRefreshAllContents();
  const [failure, setFailure] = useState<Failure | null>(null);
  const [question, setQuestion] = useState<CertificateQuestion | null>(null);
  const [busy, setBusy] = useState(false);
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const [way, setWay] = useState<Way>('address');
  const ssh = useSshServerChoice(savedToken);
  const tokenSource = useRef<TokenSource>(null);
  const { control, handleSubmit, reset, setValue, getValues } = useForm<ServerHostForm>({
    resolver: zodResolver(serverHostFormSchema),
    mode: 'onChange',
    defaultValues: savedServer(),
  });
  const [ip, port] = useWatch({ control, name: ['ip', 'port'] });

  // A saved token shows only beside the address it was saved for: another address gets its own
  // saved token, or none.
  useEffect(() => {
    const source = tokenSource.current;
    const key = keyOf({ ip, port });
    if (source === null || source.server === key) return;
    const now = { server: key };
    tokenSource.current = now;
    setValue('token', '');
    if (key === null) return;
    void savedToken(key)
      .catch(() => null)
      .then((token) => {
        if (tokenSource.current === now && token !== null && getValues('token') === '') {
          setValue('token', token, { shouldValidate: true });
        }
      });
  }, [ip, port, savedToken, setValue, getValues]);

  const opening = () => {
    const server = savedServer();
    reset(server);
    const { config } = useSettingsStore.getState();
    ssh.reset(config ?? {});
    setWay(config?.sshDestination ? 'ssh' : 'address');
    tokenSource.current = { server: keyOf(server) };
    setFailure(null);
    setQuestion(null);
    setAdvancedOpen(false);
  };

  const edited = () => {
    setFailure(null);
    setQuestion(null);
  };

  const showTokenWhenInvalid = (errors: FieldErrors<ServerHostForm>) => {
    if (errors.token) setAdvancedOpen(true);
  };

  /** Shows the certificate that was refused, when it was; false for any other failure. */
  const askAboutCertificate = async (serverUrl: string, ip: string): Promise<boolean> => {
    const origin = originOf(serverUrl);
    if (origin === null) return false;
    const certificate = await host()
      .net.certificate(serverUrl)
      .catch(() => null);
    if (certificate === null) return false;
    const pinned = useSettingsStore.getState().config?.certificatePins?.[origin] ?? null;
    if (certificateVerdict(certificate, pinned) === 'accepted') return false;
    setQuestion({ certificate, pinned, host: hostName(ip) });
    return true;
  };

  const connect = async (form: ServerHostForm) => {
    const { ip, port } = form;
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    setBusy(true);
    setQuestion(null);
    const source = tokenSource.current;
    // Never another server's saved token, whatever the field shows.
    const jupyterToken = source === null || source.server === keyOf(form) ? form.token.trim() : '';
    const connection = makeConnection(
      { jupyterIp: ip, jupyterPort: port, jupyterToken },
      transport,
    );
    try {
      await getServerStatus({ connection });
      // A new server starts without a project; the project check picks its first one.
      await switchServer({ jupyterIp: ip, jupyterPort: storedPort(port), jupyterToken });
      await refreshAllContents(true);
      onClose();
    } catch (error) {
      console.error(error);
      if (isCertificateRefusal(failureReason(error))) {
        if (await askAboutCertificate(connection.serverUrl, ip)) return;
      }
      const field = isTokenFailure(error) ? 'token' : 'address';
      setFailure({ text: connectionFailureText(error, jupyterToken !== ''), field });
      if (field === 'token') setAdvancedOpen(true);
    } finally {
      setBusy(false);
    }
  };

  /** Opens the tunnel and keeps the server once it answers through it. */
  const connectThroughSsh = async () => {
    const chosen = ssh.choice();
    if ('problem' in chosen) {
      ssh.setFailure({ text: chosen.problem, field: chosen.field });
      return;
    }
    const { fields } = chosen;
    const request = wantedTunnel(fields);
    if (request === null) return;
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    setBusy(true);
    // The main window would otherwise put the tunnel of the saved server back meanwhile.
    const release = holdTunnel();
    try {
      let localPort: number;
      try {
        localPort = await openTunnel(request);
      } catch (error) {
        ssh.setFailure({ text: sshFailureText(error), field: 'destination' });
        return;
      }
      const connection = makeConnection(fields, transport, localPort);
      try {
        await getServerStatus({ connection });
      } catch (error) {
        console.error(error);
        const field = isTokenFailure(error) ? 'token' : 'port';
        ssh.setFailure({ text: connectionFailureText(error, fields.jupyterToken !== ''), field });
        return;
      }
      await switchServer(fields);
      await refreshAllContents(true);
      onClose();
    } catch (error) {
      ssh.setFailure({ text: reasonOf(error), field: 'destination' });
    } finally {
      release();
      setBusy(false);
    }
  };

  const submit = () => {
    if (busy) return;
    if (way === 'address') {
      void handleSubmit(connect, showTokenWhenInvalid)();
      return;
    }
    // OK on a new destination without a port asks the host first.
    if (ssh.needsFinding()) void ssh.find();
    else void connectThroughSsh();
  };

  const decideCertificate = async (fingerprint: string | null) => {
    const origin = originOf(
      serverAddress({ jupyterIp: getValues('ip'), jupyterPort: getValues('port') }),
    );
    if (origin === null) return;
    setBusy(true);
    try {
      await pinCertificate(origin, fingerprint);
    } catch (error) {
      setQuestion(null);
      setFailure({ text: reasonOf(error), field: 'address' });
      return;
    } finally {
      setBusy(false);
    }
    submit();
  };

  const choose = (server: RecentServer) => {
    if (server.sshDestination) {
      setWay('ssh');
      ssh.recall({ ...server, sshDestination: server.sshDestination });
      return;
    }
    setWay('address');
    edited();
    setValue('ip', server.jupyterIp, { shouldValidate: true });
    setValue('port', server.jupyterPort, { shouldValidate: true });
  };
  const currentKey =
    way === 'address'
      ? keyOf({ ip, port })
      : serverKey({
          sshDestination: ssh.destination,
          jupyterIp: 'http://localhost/',
          jupyterPort: ssh.remotePort,
        });
  const otherServers = recentServers.filter((server) => serverKey(server) !== currentKey);

  return (
    <SetupDialog
      open={open}
      title="Server Host"
      failed={
        way === 'address'
          ? failure !== null || question !== null
          : ssh.failure !== null || ssh.finding.kind === 'hostKeyChanged'
      }
      busy={busy}
      onOpening={opening}
      onClose={onClose}
      onSubmit={submit}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        <Tabs
          value={way}
          onChange={(_event, next: Way) => setWay(next)}
          aria-label="How to reach the server"
          variant="fullWidth"
        >
          <Tab value="address" label="Address" />
          <Tab value="ssh" label="Connect through SSH" />
        </Tabs>
        {way === 'ssh' && <SshServerSection choice={ssh} busy={busy} />}
        {way === 'address' &&
          serverFields.map(({ name, label, placeholder, hint }, index) => (
            <FormTextField
              key={name}
              name={name}
              control={control}
              label={label}
              placeholder={placeholder}
              autoFocus={index === 0}
              failed={failure?.field === 'address'}
              note={
                name === 'ip' && failure?.field === 'address'
                  ? failure.text
                  : name === 'ip'
                    ? hint
                    : undefined
              }
              onEdit={edited}
            />
          ))}
        {otherServers.length > 0 && (
          <Stack spacing={0.5} role="group" aria-label="Servers used before">
            <Typography variant="caption" color="text.secondary">
              Servers used before
            </Typography>
            <Stack direction="row" sx={{ flexWrap: 'wrap', gap: 1 }}>
              {otherServers.map((server) => {
                const address = server.sshDestination
                  ? `${server.sshDestination} (SSH, port ${server.jupyterPort})`
                  : serverAddress(server);
                const pinned = pins[originOf(address) ?? ''] !== undefined;
                return (
                  <Button
                    key={address}
                    size="small"
                    variant="outlined"
                    onClick={() => choose(server)}
                    title={pinned ? `${address} (certificate trusted)` : address}
                    sx={{ textTransform: 'none' }}
                  >
                    {address}
                  </Button>
                );
              })}
            </Stack>
          </Stack>
        )}
        {way === 'address' && question !== null && (
          <CertificatePanel
            question={question}
            busy={busy}
            onTrust={() => void decideCertificate(question.certificate.fingerprint)}
            onForget={() => void decideCertificate(null)}
            onCancel={() => setQuestion(null)}
          />
        )}
        {way === 'address' && (
          <Button
            size="small"
            onClick={() => setAdvancedOpen((open) => !open)}
            aria-expanded={advancedOpen}
            aria-controls="server-host-advanced"
            endIcon={<ExpandIcon sx={{ transform: advancedOpen ? 'rotate(180deg)' : 'none' }} />}
            sx={{ alignSelf: 'flex-start' }}
          >
            Advanced
          </Button>
        )}
        <Collapse in={way === 'address' && advancedOpen} id="server-host-advanced">
          <Stack spacing={1} sx={{ pt: 1 }}>
            <FormTextField
              name="token"
              control={control}
              label="Token"
              placeholder="Only if the server asks for one"
              type="password"
              autoComplete="off"
              failed={failure?.field === 'token'}
              note={failure?.field === 'token' ? failure.text : undefined}
              onEdit={() => {
                tokenSource.current = null;
                edited();
              }}
            />
          </Stack>
        </Collapse>
      </Stack>
    </SetupDialog>
  );
}
