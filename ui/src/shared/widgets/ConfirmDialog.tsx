import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { DialogFrame } from './DialogFrame';
import { palette } from './palette';

/** Asks before a deletion; there is no cancel button, closing the dialog is the way out. */
export function ConfirmDialog({
  open,
  content,
  onClose,
  onConfirm,
}: {
  open: boolean;
  content: string;
  onClose: () => void;
  onConfirm: () => void;
}) {
  return (
    <DialogFrame
      open={open}
      title="Delete a directory"
      titleColour={palette.warning.default}
      onClose={onClose}
      smallClose
      actions={
        <Button variant="contained" onClick={onConfirm}>
          OK
        </Button>
      }
    >
      <Typography>{content}</Typography>
    </DialogFrame>
  );
}
