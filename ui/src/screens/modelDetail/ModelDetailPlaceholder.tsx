import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

/** Names the selected model until its detail view takes this place. */
export function ModelDetailPlaceholder({ displayPath }: { displayPath: string }) {
  return (
    <Box data-testid="model-detail" sx={{ p: 3 }}>
      <Typography variant="h6" component="h1">
        {displayPath}
      </Typography>
    </Box>
  );
}
