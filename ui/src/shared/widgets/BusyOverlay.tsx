// The one busy cover of the app. It comes in three reaches:
// - "window": dims the whole window and blocks the pages while open; dialogs stay above it;
// - "parent": dims its positioned parent (a dialog, a form panel) and takes its pointer events;
// - "surface": the whole window in `black` 500, with the spinner while open; what a window shows
//   while it has nothing else to show yet.

import Backdrop from '@mui/material/Backdrop';
import Box from '@mui/material/Box';
import { BusySpinner } from './BusySpinner';
import { palette } from './palette';

export type BusyReach = 'window' | 'parent' | 'surface';

export function BusyOverlay({
  open,
  reach = 'window',
  testId,
}: {
  open: boolean;
  reach?: BusyReach;
  testId?: string;
}) {
  if (reach === 'window') {
    return (
      <Backdrop
        open={open}
        data-testid={testId ?? 'busy-overlay'}
        sx={(theme) => ({ zIndex: theme.zIndex.modal - 1 })}
      >
        <BusySpinner />
      </Backdrop>
    );
  }
  if (reach === 'parent' && !open) return null;
  const surface = reach === 'surface';
  return (
    <Box
      data-testid={testId}
      aria-busy={open}
      sx={{
        position: surface ? 'fixed' : 'absolute',
        inset: 0,
        zIndex: surface ? undefined : 10,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: surface ? palette.black[500] : 'rgba(0, 0, 0, 0.45)',
      }}
    >
      {open && <BusySpinner />}
    </Box>
  );
}
