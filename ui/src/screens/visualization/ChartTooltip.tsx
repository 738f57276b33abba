import Box from '@mui/material/Box';
import { palette, withOpacity } from '../../shared/widgets/palette';

/**
 * A chart's tooltip: bold 12-pixel lines on a rounded box. Line charts use a dark translucent box
 * in white text; bar charts a black box in the bar's colour.
 */
export function ChartTooltip({
  lines,
  colour = palette.white,
  opaque = false,
}: {
  lines: readonly string[];
  colour?: string;
  opaque?: boolean;
}) {
  return (
    <Box
      data-testid="chart-tooltip"
      sx={{
        px: 1.25,
        py: 0.75,
        borderRadius: 1,
        backgroundColor: opaque ? palette.black.default : withOpacity(palette.black[800], 85),
        color: colour,
        fontSize: 12,
        fontWeight: 700,
        lineHeight: 1.6,
        whiteSpace: 'nowrap',
        pointerEvents: 'none',
      }}
    >
      {lines.map((line) => (
        <Box key={line}>{line}</Box>
      ))}
    </Box>
  );
}
