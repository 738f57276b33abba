import Button from '@mui/material/Button';
import type { KeyboardEvent, ReactNode } from 'react';
import { DialogFrame } from '../../shared/widgets/DialogFrame';
import { CheckIcon } from '../../shared/widgets/icons';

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

/** The frame both set-up dialogs share: a form with a divided title and one button. */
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
  return (
    <DialogFrame
      open={open}
      title={title}
      titleColour={titleFailed ? 'error.main' : 'primary.main'}
      divided
      busy={busy}
      onOpening={onOpening}
      onClose={onClose}
      onSubmit={onSubmit}
      onKeyDown={onKeyDown}
      actions={
        <Button
          type="submit"
          variant="contained"
          color={failed ? 'error' : 'primary'}
          startIcon={failed ? undefined : <CheckIcon />}
          disabled={buttonDisabled || busy}
        >
          {failed ? 'Try Again' : 'OK'}
        </Button>
      }
    >
      {children}
    </DialogFrame>
  );
}
