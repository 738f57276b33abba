import Box from '@mui/material/Box';
import { BusySpinner } from './BusySpinner';
import { palette } from './palette';

/** The whole window in `black` 500; the spinner shows while `busy`, the bare surface otherwise. */
export function BusySurface({ busy, testId }: { busy: boolean; testId?: string }) {
  return (
    <Box
      data-testid={testId}
      aria-busy={busy}
      sx={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: palette.black[500],
      }}
    >
      {busy && <BusySpinner />}
    </Box>
  );
}
