import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import type { ReactNode } from 'react';
import { palette, withOpacity } from '../../shared/widgets/palette';

/** The faintly lighter rounded panel every chart stands on, with its title at the top left. */
export function ChartPanel({
  title,
  height,
  testId,
  bottomLegend,
  marginBottom,
  children,
}: {
  title: string;
  height: number;
  testId: string;
  /** Named for tests that read the drawn axis. */
  bottomLegend: string;
  marginBottom: number;
  children: ReactNode;
}) {
  return (
    <Box
      data-testid={testId}
      data-title={title}
      data-legend={bottomLegend}
      data-margin-bottom={marginBottom}
      sx={{
        position: 'relative',
        width: '100%',
        height,
        borderRadius: 2,
        backgroundColor: withOpacity(palette.white, 5),
      }}
    >
      <Typography
        component="h3"
        sx={{ position: 'absolute', top: 12, left: 16, fontSize: 14, fontWeight: 700 }}
      >
        {title}
      </Typography>
      {children}
    </Box>
  );
}
