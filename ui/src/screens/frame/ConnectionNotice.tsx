import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { logFailure } from '../../bridge/errors';
import { palette } from '../../shared/widgets/palette';
import { RefreshIcon } from '../../shared/widgets/icons';
import { useConnectionNotice } from './useConnectionNotice';

/**
 * A quiet note at the bottom of the main window while the server cannot be used: which server,
 * why, and when the next try comes, with a way to try at once. It never takes the focus or
 * blocks the page, takes its own room below the page rather than covering it, and goes away by
 * itself with the next good fetch.
 */
export function ConnectionNotice() {
  const model = useConnectionNotice();
  if (model === null) return null;
  const { notice, retry } = model;
  return (
    <Box
      role="status"
      data-testid="connection-notice"
      sx={{
        flexShrink: 0,
        alignSelf: 'flex-start',
        ml: 13,
        my: 1,
        maxWidth: 520,
        display: 'flex',
        alignItems: 'center',
        gap: 2,
        px: 2,
        py: 1.25,
        borderRadius: 2,
        border: 1,
        borderColor: 'warning.main',
        backgroundColor: palette.black[400],
      }}
    >
      <Box sx={{ minWidth: 0 }}>
        <Typography
          data-testid="connection-notice-server"
          sx={{ fontSize: 12, color: 'text.secondary', overflowWrap: 'anywhere' }}
        >
          {notice.server}
        </Typography>
        <Typography
          data-testid="connection-notice-reason"
          // A certificate's fingerprints are one long word each: they wrap inside the notice.
          sx={{ fontSize: 14, fontWeight: 700, color: 'warning.main', overflowWrap: 'anywhere' }}
        >
          {notice.reason}
        </Typography>
        <Typography data-testid="connection-notice-next" sx={{ fontSize: 12 }}>
          {notice.nextTry}
        </Typography>
      </Box>
      <Button
        size="small"
        variant="outlined"
        color="warning"
        startIcon={<RefreshIcon />}
        onClick={() => {
          retry().catch(logFailure('Trying the server again failed'));
        }}
        sx={{ flexShrink: 0 }}
      >
        Retry now
      </Button>
    </Box>
  );
}
