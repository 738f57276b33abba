// Stands in for a page whose screen is still to come; it keeps the route's test hook so that
// whole-app tests can already follow the paths to it.
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

export function PagePlaceholder({ testId, title }: { testId: string; title: string }) {
  return (
    <Box data-testid={testId} sx={{ p: 3 }}>
      <Typography variant="h5" component="h1">
        {title}
      </Typography>
    </Box>
  );
}
