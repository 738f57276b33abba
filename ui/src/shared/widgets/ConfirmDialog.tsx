import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import Typography from '@mui/material/Typography';
import { palette } from './palette';
import { DialogTitleBar } from './DialogFrame';

export const dialogPaper = { paper: { sx: { width: 440, maxWidth: 440 } } } as const;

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
    <Dialog open={open} onClose={onClose} slotProps={dialogPaper}>
      <DialogTitleBar
        title="Delete a directory"
        colour={palette.warning.default}
        onClose={onClose}
      />
      <DialogContent>
        <Typography>{content}</Typography>
      </DialogContent>
      <DialogActions>
        <Button variant="contained" onClick={onConfirm}>
          OK
        </Button>
      </DialogActions>
    </Dialog>
  );
}
