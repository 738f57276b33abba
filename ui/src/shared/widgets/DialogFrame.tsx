import DialogTitle from '@mui/material/DialogTitle';
import IconButton from '@mui/material/IconButton';
import { CloseIcon } from './icons';

/** A dialog's title in `colour` with the close cross at the top right. */
export function DialogTitleBar({
  title,
  colour,
  onClose,
}: {
  title: string;
  colour: string;
  onClose: () => void;
}) {
  return (
    <DialogTitle sx={{ color: colour, pr: 6 }}>
      {title}
      <IconButton
        aria-label="Close"
        onClick={onClose}
        size="small"
        sx={{ position: 'absolute', right: 12, top: 12 }}
      >
        <CloseIcon fontSize="small" />
      </IconButton>
    </DialogTitle>
  );
}
