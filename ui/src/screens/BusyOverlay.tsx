import Backdrop from '@mui/material/Backdrop';
import { BusySpinner } from '../shared/widgets/BusySpinner';

/** Dims the whole window and blocks the pages while open; dialogs stay above it. */
export function BusyOverlay({ open }: { open: boolean }) {
  return (
    <Backdrop
      open={open}
      data-testid="busy-overlay"
      sx={(theme) => ({ zIndex: theme.zIndex.modal - 1 })}
    >
      <BusySpinner />
    </Backdrop>
  );
}
