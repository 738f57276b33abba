import { zodResolver } from '@hookform/resolvers/zod';
import Button from '@mui/material/Button';
import Collapse from '@mui/material/Collapse';
import Stack from '@mui/material/Stack';
import Typography from '@mui/material/Typography';
import { useState } from 'react';
import { type FieldErrors, useForm } from 'react-hook-form';
import { FormTextField } from '../../shared/widgets/FormTextField';
import { useRefreshAllContents } from '../contentsPollingHooks';
import { hasServer, makeConnection, storedPort } from '../connection';
import { connectionFailureText } from '../connectionFailure';
import { useTransport } from '../connectionContext';
import { getServerStatus, JupyterError } from '../jupyterClient';
import { type ServerHostForm, serverHostFormSchema } from './serverHostForm';
import { SetupDialog } from './SetupDialog';
import { useSettingsStore } from '../settingsStore';

const serverFields: readonly {
  name: Exclude<keyof ServerHostForm, 'token'>;
  label: string;
  placeholder: string;
}[] = [
  { name: 'ip', label: 'IP Address', placeholder: 'Server ip (with http or https)' },
  { name: 'port', label: 'Port', placeholder: 'Server port' },
];

function savedServer(): ServerHostForm {
  const { config } = useSettingsStore.getState();
  return hasServer(config)
    ? {
        ip: config?.jupyterIp ?? '',
        port: config?.jupyterPort ?? '',
        token: config?.jupyterToken ?? '',
      }
    : { ip: '', port: '', token: '' };
}

/** Asks for the Jupyter server and keeps it only once a server has answered there. */
export function ServerHostDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const saveConfigInfo = useSettingsStore((state) => state.saveConfigInfo);
  const transport = useTransport();
  const refreshAllContents = useRefreshAllContents();
  const [failure, setFailure] = useState<string | null>(null);
  const connectionFailed = failure !== null;
  const [busy, setBusy] = useState(false);
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const { control, handleSubmit, reset } = useForm<ServerHostForm>({
    resolver: zodResolver(serverHostFormSchema),
    mode: 'onChange',
    defaultValues: savedServer(),
  });

  const opening = () => {
    reset(savedServer());
    setFailure(null);
    setAdvancedOpen(false);
  };

  const showTokenWhenInvalid = (errors: FieldErrors<ServerHostForm>) => {
    if (errors.token) setAdvancedOpen(true);
  };

  const connect = async ({ ip, port, token }: ServerHostForm) => {
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    setBusy(true);
    const jupyterToken = token.trim();
    try {
      await getServerStatus({
        connection: makeConnection({ jupyterIp: ip, jupyterPort: port, jupyterToken }, transport),
      });
      // A new server starts without a project; the project check picks its first one. The token
      // belongs to this server only: an empty one removes the last server's.
      await saveConfigInfo({
        jupyterIp: ip,
        jupyterPort: storedPort(port),
        jupyterToken,
        projectPath: '',
      });
      await refreshAllContents(true);
      onClose();
    } catch (error) {
      console.error(error);
      setFailure(connectionFailureText(error, jupyterToken !== ''));
      // A server that wants a (another) token: the field to fix is shown.
      if (error instanceof JupyterError && (error.status === 401 || error.status === 403)) {
        setAdvancedOpen(true);
      }
    } finally {
      setBusy(false);
    }
  };

  return (
    <SetupDialog
      open={open}
      title="Server Host"
      failed={connectionFailed}
      busy={busy}
      onOpening={opening}
      onClose={onClose}
      onSubmit={() => {
        if (!busy) void handleSubmit(connect, showTokenWhenInvalid)();
      }}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {serverFields.map(({ name, label, placeholder }) => (
          <FormTextField
            key={name}
            name={name}
            control={control}
            label={label}
            placeholder={placeholder}
            failed={connectionFailed}
            note={name === 'ip' ? (failure ?? undefined) : undefined}
            onEdit={() => setFailure(null)}
          />
        ))}
        <Button
          size="small"
          onClick={() => setAdvancedOpen((open) => !open)}
          aria-expanded={advancedOpen}
          aria-controls="server-host-advanced"
          sx={{ alignSelf: 'flex-start' }}
        >
          Advanced
        </Button>
        <Collapse in={advancedOpen} id="server-host-advanced">
          <Stack spacing={1} sx={{ pt: 1 }}>
            <FormTextField
              name="token"
              control={control}
              label="Token"
              placeholder="Only if the server asks for one"
              type="password"
              autoComplete="off"
              failed={connectionFailed}
              onEdit={() => setFailure(null)}
            />
            <Typography variant="caption" color="text.secondary">
              A server under a base path is given with it, after the address:
              https://gpu.example.com/user/alice/
            </Typography>
          </Stack>
        </Collapse>
      </Stack>
    </SetupDialog>
  );
}
