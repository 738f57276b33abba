import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { BreakableName } from './BreakableName';
import { DialogFrame } from './DialogFrame';
import { palette } from './palette';

/**
 * Asks before a deletion; there is no cancel button, closing the dialog is the way out. `target`
 * names what is deleted, under the question.
 */
export function ConfirmDialog({
  open,
  content,
  target,
  onClose,
  onConfirm,
  onClosed,
}: {
  open: boolean;
  content: string;
  target?: string;
  onClose: () => void;
  onConfirm: () => void;
  onClosed?: () => void;
}) {
  return (
    <DialogFrame
      open={open}
      title="Delete a directory"
      titleColour={palette.warning.default}
      onClose={onClose}
      onClosed={onClosed}
      smallClose
      actions={
        <Button variant="contained" onClick={onConfirm}>
          OK
        </Button>
      }
    >
      <Typography>{content}</Typography>
      {target && (
        <Typography
          data-testid="confirm-target"
          sx={{ mt: 1.5, fontSize: 13, color: palette.gray[700] }}
        >
          <BreakableName text={target} />
        </Typography>
      )}
    </DialogFrame>
  );
}
