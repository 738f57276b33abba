// How the charts draw on the window's dark surface: light text, faint grid lines, and tooltips
// that bring their own box.

import type { LineSvgProps } from '@nivo/line';
import { palette, withOpacity } from '../../shared/widgets/palette';

export type ChartTheme = NonNullable<LineSvgProps<{ id: string; data: [] }>['theme']>;

export const chartTheme: ChartTheme = {
  background: 'transparent',
  text: { fill: palette.black[50], fontSize: 12, fontFamily: 'Roboto, NotoSansKR, sans-serif' },
  axis: {
    domain: { line: { stroke: 'transparent' } },
    ticks: { line: { stroke: withOpacity(palette.white, 30) }, text: { fill: palette.black[100] } },
    legend: { text: { fill: palette.black[50], fontSize: 13, fontWeight: 500 } },
  },
  grid: { line: { stroke: withOpacity(palette.white, 10), strokeWidth: 1 } },
  legends: { text: { fill: palette.black[50], fontSize: 12 } },
  tooltip: { container: { background: 'transparent', boxShadow: 'none', padding: 0 } },
};
