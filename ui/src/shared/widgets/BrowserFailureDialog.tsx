import Button from '@mui/material/Button';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useState } from 'react';
import { useUnopenedAddress } from '../browserOpening';
import { DialogFrame } from './DialogFrame';

async function copyToClipboard(text: string, field: HTMLInputElement | null): Promise<boolean> {
  if ('clipboard' in navigator) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (error) {
      console.warn('The clipboard refused the address:', error);
    }
  }
  // Where the asynchronous clipboard is missing or refused, the selected field is copied.
  field?.select();
  return field !== null && document.execCommand('copy');
}

/** Shown in any window when a page outside the app could not be opened: its address to copy. */
export function BrowserFailureDialog() {
  const address = useUnopenedAddress((state) => state.address);
  const dismiss = useUnopenedAddress((state) => state.dismiss);
  const [field, setField] = useState<HTMLInputElement | null>(null);
  const [copied, setCopied] = useState(false);
  const close = () => {
    setCopied(false);
    dismiss();
  };
  return (
    <DialogFrame
      open={address !== null}
      title="No browser could be started"
      titleColour="warning.main"
      onClose={close}
      actions={
        <>
          <Button
            variant="outlined"
            onClick={() => {
              void copyToClipboard(address ?? '', field).then(setCopied);
            }}
          >
            {copied ? 'Copied!' : 'Copy'}
          </Button>
          <Button variant="contained" onClick={close}>
            Close
          </Button>
        </>
      }
    >
      <Typography sx={{ mb: 2 }}>
        There is no default browser to open this page in. Copy its address into a browser:
      </Typography>
      <TextField
        fullWidth
        value={address ?? ''}
        inputRef={setField}
        onFocus={(event) => event.target.select()}
        slotProps={{
          htmlInput: { readOnly: true, 'aria-label': 'Address', 'data-testid': 'unopened-address' },
        }}
      />
    </DialogFrame>
  );
}
