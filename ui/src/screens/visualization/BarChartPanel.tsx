import Box from '@mui/material/Box';
import { ResponsiveBar } from '@nivo/bar';
import {
  applyValueRule,
  barBottomTicks,
  barTooltipLines,
  type ChartBar,
  chartColour,
  cutLabel,
  type ValueRule,
} from './chartData';
import { ChartPanel } from './ChartPanel';
import { wholeMillionTicks } from './chartScale';
import { barChartSummary, barChartTable } from './chartText';
import { chartTheme } from './chartTheme';
import { ChartTooltip } from './ChartTooltip';

const CHART_HEIGHT = 350;
const defaultMargin = { top: 50, right: 50, bottom: 70, left: 70 };

export interface BarChartLayout {
  /** Margins that differ from the default (top 50, right 50, bottom 70, left 70). */
  margin?: Partial<typeof defaultMargin>;
  /** How far the bottom legend stands below the axis; 45 unless set. */
  bottomLegendOffset?: number;
  /** How far the left legend stands left of the axis; 45 unless set. */
  leftLegendOffset?: number;
  /** The turn of the bottom labels in degrees; else turned by 25 past 15 bars. */
  bottomTurn?: number;
}

export function BarChartPanel({
  title,
  bars,
  bottomLegend,
  leftLegend,
  rule = 'asStored',
  unit,
  layout = {},
  testId,
}: {
  title: string;
  bars: ChartBar[];
  bottomLegend: string;
  leftLegend: string;
  rule?: ValueRule;
  unit?: string;
  layout?: BarChartLayout;
  testId: string;
}) {
  const { tickRotation, tickSize } = barBottomTicks(bars.length, layout.bottomTurn);
  const tooltipOf = { bottomLegend, leftLegend, rule, unit };
  const margin = { ...defaultMargin, ...layout.margin };
  // Labels in whole millions would repeat at the scale's own ticks for values under a few millions.
  const valueTicks =
    rule === 'millionsWhole' ? wholeMillionTicks(bars.map((bar) => bar.value)) : undefined;
  return (
    <ChartPanel
      title={title}
      height={CHART_HEIGHT}
      testId={testId}
      bottomLegend={bottomLegend}
      marginBottom={margin.bottom}
      table={barChartTable(bars, tooltipOf)}
    >
      <Box sx={{ position: 'absolute', inset: 0 }}>
        <ResponsiveBar<ChartBar>
          data={bars}
          role="img"
          ariaLabel={barChartSummary(title, bars, bottomLegend, leftLegend)}
          keys={['value']}
          indexBy="id"
          margin={margin}
          theme={chartTheme}
          padding={0.6}
          valueScale={{ type: 'linear' }}
          colors={(bar) => chartColour(bar.index)}
          enableLabel={false}
          enableGridY
          // Left out unless set: an undefined value would replace the charts' own tick choice.
          {...(valueTicks && { gridYValues: valueTicks })}
          axisBottom={{
            tickSize,
            tickPadding: 10,
            tickRotation,
            format: (label) => cutLabel(String(label)),
            legend: bottomLegend,
            legendOffset: layout.bottomLegendOffset ?? 45,
            legendPosition: 'middle',
          }}
          axisLeft={{
            tickSize: 0,
            tickPadding: 10,
            format: (value) => applyValueRule(rule, Number(value)),
            ...(valueTicks && { tickValues: valueTicks }),
            legend: leftLegend,
            legendOffset: -(layout.leftLegendOffset ?? 45),
            legendPosition: 'middle',
          }}
          tooltip={({ data, color }) => (
            <ChartTooltip lines={barTooltipLines(data, tooltipOf)} colour={color} opaque />
          )}
          animate
        />
      </Box>
    </ChartPanel>
  );
}
