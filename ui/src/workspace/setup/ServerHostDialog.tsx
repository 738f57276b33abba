import { zodResolver } from '@hookform/resolvers/zod';
import Stack from '@mui/material/Stack';
import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { hasServer } from '../contentsPolling';
import { FormTextField } from '../../shared/widgets/FormTextField';
import { useRefreshAllContents } from '../contentsPollingHooks';
import { makeConnection } from '../connection';
import { connectionFailureText } from './connectionFailure';
import { useTransport } from '../connectionContext';
import { getServerStatus } from '../jupyterClient';
import { type ServerHostForm, serverHostFormSchema, storedPort } from './serverHostForm';
import { SetupDialog } from './SetupDialog';
import { useSettingsStore } from '../settingsStore';

const serverFields: readonly { name: keyof ServerHostForm; label: string; placeholder: string }[] =
  [
    { name: 'ip', label: 'IP Address', placeholder: 'Server ip (with http or https)' },
    { name: 'port', label: 'Port', placeholder: 'Server port' },
  ];

function savedServer(): ServerHostForm {
  const { config } = useSettingsStore.getState();
  return hasServer(config)
    ? { ip: config?.jupyterIp ?? '', port: config?.jupyterPort ?? '' }
    : { ip: '', port: '' };
}

/** Asks for the Jupyter server and keeps it only once a server has answered there. */
export function ServerHostDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const saveConfigInfo = useSettingsStore((state) => state.saveConfigInfo);
  const transport = useTransport();
  const refreshAllContents = useRefreshAllContents();
  const [failure, setFailure] = useState<string | null>(null);
  const connectionFailed = failure !== null;
  const [busy, setBusy] = useState(false);
  const { control, handleSubmit, reset } = useForm<ServerHostForm>({
    resolver: zodResolver(serverHostFormSchema),
    mode: 'onChange',
    defaultValues: savedServer(),
  });

  const opening = () => {
    reset(savedServer());
    setFailure(null);
  };

  const connect = async ({ ip, port }: ServerHostForm) => {
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    setBusy(true);
    try {
      await getServerStatus({
        connection: makeConnection({ jupyterIp: ip, jupyterPort: port }, transport),
      });
      // A new server starts without a project; the project check picks its first one.
      await saveConfigInfo({ jupyterIp: ip, jupyterPort: storedPort(port), projectPath: '' });
      await refreshAllContents(true);
      onClose();
    } catch (error) {
      console.error(error);
      setFailure(connectionFailureText(error));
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
        if (!busy) void handleSubmit(connect)();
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
      </Stack>
    </SetupDialog>
  );
}
