import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { ArrowIcon } from './icons';

/** A centred message with one way forward, for a page that has nothing to show yet. */
export function PageNotice({
  title,
  text,
  action,
  onAction,
  testId,
}: {
  title: string;
  text: string;
  action: string;
  onAction: () => void;
  testId: string;
}) {
  return (
    <Box
      data-testid={testId}
      sx={{
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 2,
        textAlign: 'center',
      }}
    >
      <Typography sx={{ fontWeight: 700, fontSize: '1.5rem' }}>{title}</Typography>
      <Typography sx={{ fontSize: '1.25rem' }}>{text}</Typography>
      <Button
        variant="outlined"
        endIcon={<ArrowIcon />}
        onClick={onAction}
        sx={{ borderRadius: 999, px: 3 }}
      >
        {action}
      </Button>
    </Box>
  );
}
