// Dialogs the user opens now and then come as chunks of their own: the window parses a dialog's
// code, and the form library most of them use, the first time it opens, not when the page that
// holds it is first drawn. The chunks are served from the app's own assets, so the wait is a frame
// or two; until the chunk is in, nothing is drawn in the dialog's place.

import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { type ComponentType, lazy, Suspense, useState } from 'react';
import { reasonOf } from '../../bridge/errors';
import { DialogFrame } from './DialogFrame';
import { palette } from './palette';

interface DialogProps {
  open: boolean;
  onClose: () => void;
}

/** Shown in the dialog's place when its code could not be loaded, so the click is not lost. */
function LoadFailure({ open, onClose, reason }: DialogProps & { reason: string }) {
  return (
    <DialogFrame
      open={open}
      title="The dialog could not be opened"
      titleColour={palette.negative.default}
      onClose={onClose}
      actions={
        <Button variant="contained" onClick={onClose}>
          Close
        </Button>
      }
    >
      <Typography sx={{ fontSize: 14, wordBreak: 'break-word' }}>
        Its code did not load: {reason}. Restart the app; if this stays, reinstall it.
      </Typography>
    </DialogFrame>
  );
}

/**
 * A dialog component loaded from its own chunk when first opened. Once opened it stays mounted,
 * as it would if it had been imported directly, so closing plays its transition and opening it
 * again waits for nothing.
 */
export function lazyDialog<Props extends DialogProps, Name extends string>(
  load: () => Promise<Record<Name, ComponentType<Props>>>,
  name: Name,
): ComponentType<Props> {
  const Dialog = lazy(async (): Promise<{ default: ComponentType<Props> }> => {
    try {
      return { default: (await load())[name] };
    } catch (error) {
      const reason = reasonOf(error);
      console.error(`Loading the code of ${name} failed: ${reason}`);
      return { default: (props: Props) => <LoadFailure {...props} reason={reason} /> };
    }
  });
  function LazyDialog(props: Props) {
    const [opened, setOpened] = useState(props.open);
    if (props.open && !opened) setOpened(true);
    if (!opened) return null;
    return (
      <Suspense fallback={null}>
        <Dialog {...props} />
      </Suspense>
    );
  }
  LazyDialog.displayName = `lazyDialog(${name})`;
  return LazyDialog;
}
