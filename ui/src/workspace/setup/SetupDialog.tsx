import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import type { FormEvent, KeyboardEvent, ReactNode } from 'react';
import { BusyLayer } from '../BusyLayer';
import { CheckIcon, CloseIcon } from '../dialogIcons';

export interface SetupDialogProps {
  open: boolean;
  title: string;
  /** The title turns to the error colour as well. */
  titleFailed?: boolean;
  /** The button reads "Try Again" in the error colour instead of "OK". */
  failed: boolean;
  busy: boolean;
  buttonDisabled?: boolean;
  /** Runs each time the dialog starts to open, before it is visible. */
  onOpening: () => void;
  onClose: () => void;
  onSubmit: () => void;
  onKeyDown?: (event: KeyboardEvent<HTMLDivElement>) => void;
  children: ReactNode;
}

/** The frame both set-up dialogs share: 440 wide, titled, a close cross and one button. */
export function SetupDialog({
  open,
  title,
  titleFailed = false,
  failed,
  busy,
  buttonDisabled = false,
  onOpening,
  onClose,
  onSubmit,
  onKeyDown,
  children,
}: SetupDialogProps) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      onKeyDown={onKeyDown}
      maxWidth={false}
      aria-labelledby="setup-dialog-title"
      slotProps={{
        paper: { sx: { width: 440, position: 'relative' } },
        transition: { onEnter: onOpening },
      }}
    >
      <Box component="form" noValidate onSubmit={submit}>
        <DialogTitle
          id="setup-dialog-title"
          sx={{ color: titleFailed ? 'error.main' : 'primary.main', pr: 6 }}
        >
          {title}
        </DialogTitle>
        <IconButton
          aria-label="Close"
          onClick={onClose}
          sx={{ position: 'absolute', top: 12, right: 12 }}
        >
          <CloseIcon />
        </IconButton>
        <Divider />
        <DialogContent>{children}</DialogContent>
        <DialogActions sx={{ px: 3, pb: 2 }}>
          <Button
            type="submit"
            variant="contained"
            color={failed ? 'error' : 'primary'}
            startIcon={failed ? undefined : <CheckIcon />}
            disabled={buttonDisabled || busy}
          >
            {failed ? 'Try Again' : 'OK'}
          </Button>
        </DialogActions>
      </Box>
      <BusyLayer open={busy} />
    </Dialog>
  );
}
