import Box from '@mui/material/Box';
import { BusySpinner } from '../shared/widgets/BusySpinner';

/** Dims its positioned parent and takes every pointer event while `open`. */
export function BusyLayer({ open }: { open: boolean }) {
  if (!open) return null;
  return (
    <Box
      aria-busy
      sx={{
        position: 'absolute',
        inset: 0,
        zIndex: 10,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: 'rgba(0, 0, 0, 0.45)',
      }}
    >
      <BusySpinner />
    </Box>
  );
}
