import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Stack from '@mui/material/Stack';
import Typography from '@mui/material/Typography';
import type { ServerCertificate } from '../../bridge/hostApi';
import { certificateFacts, certificateProblemTexts } from './certificateFacts';

export interface CertificateQuestion {
  certificate: ServerCertificate;
  /** The fingerprint trusted for this server before; set when the certificate has changed. */
  pinned: string | null;
  /** The host name as typed, for the wrong-name warning. */
  host: string;
}

function Fingerprint({ label, value }: { label: string; value: string }) {
  return (
    <Box>
      <Typography variant="caption" color="text.secondary">
        {label}
      </Typography>
      <Typography variant="body2" sx={{ fontFamily: 'monospace', wordBreak: 'break-all' }}>
        {value}
      </Typography>
    </Box>
  );
}

/**
 * A certificate the system does not trust, shown for a decision: a new one may be trusted for this
 * server; a changed one is refused until the one trusted before is forgotten.
 */
export function CertificatePanel({
  question,
  busy,
  onTrust,
  onForget,
  onCancel,
}: {
  question: CertificateQuestion;
  busy: boolean;
  onTrust: () => void;
  onForget: () => void;
  onCancel: () => void;
}) {
  const { certificate, pinned, host } = question;
  const problems = certificateProblemTexts(certificate, host);
  return (
    <Stack
      spacing={1}
      data-testid="server-certificate"
      role="group"
      aria-label="Server certificate"
    >
      {pinned !== null ? (
        <Alert severity="error">
          The server&apos;s certificate has changed. The app refuses to connect and sent it nothing,
          not even the token. If the server&apos;s owner replaced the certificate, forget the
          trusted one and check the new one.
        </Alert>
      ) : (
        <Alert severity="warning">
          The system does not trust this server&apos;s certificate. Trust it only if it is the one
          the server&apos;s owner gave you: compare the SHA-256 fingerprint.
          {problems.length > 0 && (
            <Box component="ul" sx={{ m: 0, pl: 2 }}>
              {problems.map((problem) => (
                <li key={problem}>{problem}</li>
              ))}
            </Box>
          )}
        </Alert>
      )}
      {pinned !== null && <Fingerprint label="Trusted before (SHA-256)" value={pinned} />}
      {certificateFacts(certificate).map(([label, value]) => (
        <Fingerprint
          key={label}
          label={pinned !== null && label === 'SHA-256' ? 'Shown now (SHA-256)' : label}
          value={value}
        />
      ))}
      <Stack direction="row" spacing={1} sx={{ justifyContent: 'flex-end' }}>
        <Button onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        {pinned !== null ? (
          <Button color="error" variant="outlined" onClick={onForget} disabled={busy}>
            Forget the trusted certificate
          </Button>
        ) : (
          <Button variant="outlined" onClick={onTrust} disabled={busy}>
            Trust this certificate
          </Button>
        )}
      </Stack>
    </Stack>
  );
}
