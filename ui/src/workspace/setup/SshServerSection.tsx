import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import FormControlLabel from '@mui/material/FormControlLabel';
import Radio from '@mui/material/Radio';
import RadioGroup from '@mui/material/RadioGroup';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import type { JupyterOnServer, SshHostKey } from '../../bridge/hostApi';
import { foundServerFields, START_JUPYTER_COMMAND } from '../sshServers';
import type { SshServerChoice } from './useSshServerChoice';

const monospace = { fontFamily: 'monospace', wordBreak: 'break-all' } as const;

function HostKeyPanel({
  hostKey,
  busy,
  onTrust,
  onCancel,
}: {
  hostKey: SshHostKey;
  busy: boolean;
  onTrust: () => void;
  onCancel: () => void;
}) {
  return (
    <Stack spacing={1} role="group" aria-label="SSH host key" data-testid="ssh-host-key">
      <Alert severity="warning">
        This SSH host is not in your known hosts yet. Trust its key only if the fingerprint is the
        one the server&apos;s owner gave you; it is then added to your known hosts, as ssh itself
        would.
      </Alert>
      {[
        ['Host', hostKey.host],
        ['Key type', hostKey.keyType],
        ['Fingerprint', hostKey.fingerprint],
      ].map(([label, value]) => (
        <Box key={label}>
          <Typography variant="caption" color="text.secondary">
            {label}
          </Typography>
          <Typography variant="body2" sx={monospace}>
            {value}
          </Typography>
        </Box>
      ))}
      <Stack direction="row" spacing={1} sx={{ justifyContent: 'flex-end' }}>
        <Button onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        <Button variant="outlined" onClick={onTrust} disabled={busy}>
          Trust this host key
        </Button>
      </Stack>
    </Stack>
  );
}

function serverLabel(server: JupyterOnServer) {
  const usable = foundServerFields(server) !== null;
  return (
    <Box sx={{ py: 0.5 }}>
      <Typography variant="body2" sx={monospace}>
        {server.url}
      </Typography>
      <Typography variant="caption" color="text.secondary" component="div">
        {`Folder: ${server.rootDir || '(not reported)'} · ${server.hasToken ? 'token set' : 'no token'}`}
        {usable ? '' : ' · served over https, which the app cannot use through SSH'}
      </Typography>
    </Box>
  );
}

function FoundServers({
  servers,
  picked,
  destination,
  onPick,
}: {
  servers: JupyterOnServer[];
  picked: JupyterOnServer | null;
  destination: string;
  onPick: (server: JupyterOnServer) => void;
}) {
  if (servers.length === 0) {
    return (
      <Alert severity="info" data-testid="ssh-no-servers">
        No Jupyter server runs on {destination}. Start one there, for example with
        <Box component="code" sx={{ display: 'block', my: 0.5, ...monospace }}>
          {START_JUPYTER_COMMAND}
        </Box>
        then find the servers again, or give its port below.
      </Alert>
    );
  }
  return (
    <RadioGroup
      aria-label="Jupyter servers found"
      data-testid="ssh-found-servers"
      value={picked?.url ?? ''}
      onChange={(_event, url) => {
        const server = servers.find((entry) => entry.url === url);
        if (server) onPick(server);
      }}
    >
      {servers.map((server) => (
        <FormControlLabel
          key={server.url}
          value={server.url}
          disabled={foundServerFields(server) === null}
          control={<Radio size="small" />}
          label={serverLabel(server)}
        />
      ))}
    </RadioGroup>
  );
}

/** The SSH way to a server: a destination, the Jupyter servers found there, or a port by hand. */
export function SshServerSection({ choice, busy }: { choice: SshServerChoice; busy: boolean }) {
  const { finding, failure } = choice;
  return (
    <Stack spacing={2}>
      <Stack direction="row" spacing={1} sx={{ alignItems: 'flex-start' }}>
        <TextField
          fullWidth
          autoFocus
          label="SSH destination"
          name="sshDestination"
          placeholder="gpu-box or user@host:port"
          value={choice.destination}
          onChange={(event) => choice.setDestination(event.target.value)}
          onKeyDown={(event) => {
            // Enter in the destination asks the SSH host; in the other fields it connects.
            if (event.key !== 'Enter') return;
            event.preventDefault();
            if (!busy) void choice.find();
          }}
          error={failure?.field === 'destination' || finding.kind === 'hostKeyChanged'}
          helperText={
            failure?.field === 'destination'
              ? failure.text
              : 'A host from your ~/.ssh/config, or user@host[:port]'
          }
          slotProps={{ htmlInput: { spellCheck: false, autoCapitalize: 'off' } }}
        />
        <Button
          variant="outlined"
          onClick={() => void choice.find()}
          disabled={busy || finding.kind === 'finding'}
          startIcon={finding.kind === 'finding' ? <CircularProgress size={16} /> : undefined}
          sx={{ flexShrink: 0, mt: 1 }}
        >
          Find Jupyter servers
        </Button>
      </Stack>
      {finding.kind === 'hostKeyChanged' && (
        <Alert severity="error" data-testid="ssh-host-key-changed">
          {finding.text}
        </Alert>
      )}
      {finding.kind === 'unknownHostKey' && (
        <HostKeyPanel
          hostKey={finding.hostKey}
          busy={busy}
          onTrust={() => void choice.trustHostKey(finding.hostKey)}
          onCancel={choice.cancelHostKey}
        />
      )}
      {finding.kind === 'servers' && (
        <FoundServers
          servers={finding.servers}
          picked={choice.picked}
          destination={choice.destination}
          onPick={choice.pick}
        />
      )}
      <Stack direction="row" spacing={1}>
        <TextField
          label="Port on the SSH host"
          name="sshPort"
          placeholder="8888"
          value={choice.remotePort}
          onChange={(event) => choice.setRemotePort(event.target.value)}
          error={failure?.field === 'port'}
          helperText={failure?.field === 'port' ? failure.text : 'Filled in by a server you pick'}
          slotProps={{ htmlInput: { inputMode: 'numeric' } }}
          sx={{ flex: 1 }}
        />
        <TextField
          label="Token"
          name="sshToken"
          type="password"
          autoComplete="off"
          placeholder="Only if the server asks for one"
          value={choice.token}
          onChange={(event) => choice.setToken(event.target.value)}
          error={failure?.field === 'token'}
          helperText={
            failure?.field === 'token'
              ? failure.text
              : choice.picked?.hasToken
                ? 'From the server list'
                : ' '
          }
          sx={{ flex: 1 }}
        />
      </Stack>
    </Stack>
  );
}
