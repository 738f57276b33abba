// The frame every dialog of the app shares: 440 wide, a title in its colour with the close cross
// at the top right, the content, the actions, and the busy cover of the dialog.

import Box from '@mui/material/Box';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import type { SxProps, Theme } from '@mui/material/styles';
import { type FormEvent, type KeyboardEvent, type ReactNode, useId } from 'react';
import { BusyOverlay } from './BusyOverlay';
import { CloseIcon } from './icons';

export const DIALOG_WIDTH = 440;

export interface DialogFrameProps {
  open: boolean;
  title: ReactNode;
  /** Any colour the theme knows, e.g. "primary.main", or a palette value. */
  titleColour: string;
  onClose: () => void;
  /** The buttons under the content. */
  actions: ReactNode;
  children: ReactNode;
  /** A divider under the title, as the set-up dialogs have. */
  divided?: boolean;
  /** Makes the dialog a form: Enter and a submit button call this. */
  onSubmit?: () => void;
  onKeyDown?: (event: KeyboardEvent<HTMLDivElement>) => void;
  /** Runs each time the dialog starts to open, before it is visible. */
  onOpening?: () => void;
  /**
   * Runs each time the dialog has closed, once it is gone from the screen. A dialog that has it
   * places the focus itself then: the one it came from may be gone.
   */
  onClosed?: () => void;
  busy?: boolean;
  contentSx?: SxProps<Theme>;
  /** The close cross in the small size. */
  smallClose?: boolean;
  /** In pixels; most dialogs have the common width. */
  width?: number;
}

export function DialogFrame({
  open,
  title,
  titleColour,
  onClose,
  actions,
  children,
  divided = false,
  onSubmit,
  onKeyDown,
  onOpening,
  onClosed,
  busy = false,
  contentSx,
  smallClose = false,
  width = DIALOG_WIDTH,
}: DialogFrameProps) {
  const titleId = useId();
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit?.();
  };
  const body = (
    <>
      <DialogTitle id={titleId} sx={{ color: titleColour, pr: 6 }}>
        {title}
      </DialogTitle>
      <IconButton
        aria-label="Close"
        onClick={onClose}
        // Enter on the cross closes; it must not also reach the dialog's own Enter action.
        onKeyDown={(event) => {
          if (event.key === 'Enter') event.stopPropagation();
        }}
        size={smallClose ? 'small' : 'medium'}
        sx={{ position: 'absolute', top: 12, right: 12 }}
      >
        <CloseIcon fontSize={smallClose ? 'small' : 'medium'} />
      </IconButton>
      {divided && <Divider />}
      <DialogContent sx={contentSx}>{children}</DialogContent>
      <DialogActions sx={divided ? { px: 3, pb: 2 } : undefined}>{actions}</DialogActions>
    </>
  );
  return (
    <Dialog
      open={open}
      onClose={onClose}
      // Only when given: the modal's own key handler, which closes on Escape, gives way to any
      // onKeyDown prop present, an undefined one too.
      {...(onKeyDown && { onKeyDown })}
      maxWidth={false}
      aria-labelledby={titleId}
      disableRestoreFocus={onClosed !== undefined}
      slotProps={{
        paper: { sx: { width, maxWidth: width, position: 'relative' } },
        transition: { onEnter: onOpening, onExited: onClosed },
      }}
    >
      {onSubmit ? (
        <Box component="form" noValidate onSubmit={submit}>
          {body}
        </Box>
      ) : (
        body
      )}
      <BusyOverlay open={busy} reach="parent" />
    </Dialog>
  );
}
