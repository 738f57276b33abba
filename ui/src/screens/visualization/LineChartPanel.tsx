import Box from '@mui/material/Box';
import type { LegendProps } from '@nivo/legends';
import { type LineCustomSvgLayerProps, type LineSvgLayer, ResponsiveLine } from '@nivo/line';
import { useTooltip } from '@nivo/tooltip';
import { createContext, type MouseEvent, useContext, useMemo, useState } from 'react';
import { withOpacity } from '../../shared/widgets/palette';
import {
  chartColour,
  fourDecimals,
  type LineSeries,
  lineTooltipText,
  lineValueRange,
  nearestIndex,
} from './chartData';
import { ChartPanel } from './ChartPanel';
import { drawableSeries, leftOutNote } from './chartScale';
import { lineChartSummary, lineChartTable } from './chartText';
import { chartTheme } from './chartTheme';
import { ChartTooltip } from './ChartTooltip';

const CHART_HEIGHT = 300;
const LINE_WIDTH = 3;
/** The band along each line that reacts to the pointer, in multiples of the line's width. */
const BAND_FACTOR = 5;
const margin = { top: 50, right: 30, bottom: 70, left: 70 };

interface Hover {
  bottomLegend: string;
  highlight: (seriesId: string | null) => void;
}

const HoverContext = createContext<Hover>({ bottomLegend: '', highlight: () => undefined });

/**
 * The only layer of our own: an invisible band along each line that takes the pointer, so that a
 * series is highlighted while the pointer follows its line, with the tooltip of its nearest point.
 */
function HoverBands({ series, lineGenerator }: LineCustomSvgLayerProps<LineSeries>) {
  const { bottomLegend, highlight } = useContext(HoverContext);
  const { showTooltipAt, hideTooltip } = useTooltip();
  return (
    <g data-testid="hover-bands">
      {series.map((line) => {
        const positions = line.data.map((datum) => datum.position);
        const show = (event: MouseEvent<SVGPathElement>) => {
          const svg = event.currentTarget.ownerSVGElement;
          if (!svg) return;
          const frame = svg.getBoundingClientRect();
          const pointer: [number, number] = [event.clientX - frame.left, event.clientY - frame.top];
          const x = pointer[0] - margin.left;
          const index = nearestIndex(
            positions.map((position) => position.x),
            x,
          );
          if (index === undefined) return;
          const { x: key, y } = line.data[index].data;
          highlight(line.id);
          showTooltipAt(
            <ChartTooltip lines={[lineTooltipText(bottomLegend, { x: key, y })]} />,
            pointer,
            'right',
          );
        };
        return (
          <path
            key={line.id}
            data-series={line.id}
            d={lineGenerator(positions) ?? ''}
            fill="none"
            stroke="transparent"
            strokeWidth={LINE_WIDTH * BAND_FACTOR}
            strokeLinecap="round"
            strokeLinejoin="round"
            style={{ pointerEvents: 'stroke', cursor: 'crosshair' }}
            onMouseEnter={show}
            onMouseMove={show}
            onMouseLeave={() => {
              highlight(null);
              hideTooltip();
            }}
          />
        );
      })}
    </g>
  );
}

const withLegendLayers: LineSvgLayer<LineSeries>[] = [
  'grid',
  'axes',
  'lines',
  'points',
  HoverBands,
  'legends',
];

/** Of the other series, lines drop to 40 % and points to 20 % while one is highlighted. */
function shade(colour: string, dimmed: boolean, percent: number): string {
  return dimmed ? withOpacity(colour, percent) : colour;
}

export function LineChartPanel({
  title,
  series,
  bottomLegend,
  leftLegend,
  showLegend = true,
  testId,
}: {
  title: string;
  series: LineSeries[];
  bottomLegend: string;
  leftLegend: string;
  showLegend?: boolean;
  testId: string;
}) {
  const [highlighted, setHighlighted] = useState<string | null>(null);
  // The table keeps every value; the drawing only those its scale can hold.
  const drawable = useMemo(() => drawableSeries(series), [series]);
  const colours = useMemo(
    () => new Map(series.map((line, index) => [line.id, chartColour(index)])),
    [series],
  );
  const colourOf = (id: string | number) => colours.get(String(id)) ?? chartColour(0);
  const dimmed = (id: string | number) => highlighted !== null && String(id) !== highlighted;
  const hover = useMemo(() => ({ bottomLegend, highlight: setHighlighted }), [bottomLegend]);

  const legends: LegendProps[] = showLegend
    ? [
        {
          anchor: 'top-right',
          direction: 'row',
          translateY: -40,
          itemWidth: 80,
          itemHeight: 20,
          itemsSpacing: 10,
          symbolSize: 10,
          symbolShape: 'circle',
          itemOpacity: 0.75,
          effects: [{ on: 'hover', style: { itemOpacity: 1 } }],
          // The legend keeps full colours while the lines fade.
          data: series.map((line) => ({ id: line.id, label: line.id, color: colourOf(line.id) })),
          onMouseEnter: (datum) => setHighlighted(String(datum.id)),
          onMouseLeave: () => setHighlighted(null),
        },
      ]
    : [];

  return (
    <ChartPanel
      title={title}
      height={CHART_HEIGHT}
      testId={testId}
      bottomLegend={bottomLegend}
      marginBottom={margin.bottom}
      table={lineChartTable(series, bottomLegend)}
      note={leftOutNote(drawable.leftOut, bottomLegend)}
    >
      <Box sx={{ position: 'absolute', inset: 0 }} data-highlighted={highlighted ?? ''}>
        <HoverContext.Provider value={hover}>
          <ResponsiveLine<LineSeries>
            data={drawable.series}
            role="img"
            ariaLabel={lineChartSummary(title, series, bottomLegend, leftLegend)}
            margin={margin}
            theme={chartTheme}
            xScale={{ type: 'point' }}
            yScale={{ type: 'linear', ...lineValueRange(drawable.series) }}
            yFormat={(value) => fourDecimals(Number(value))}
            curve="catmullRom"
            lineWidth={LINE_WIDTH}
            pointSize={LINE_WIDTH}
            colors={(line) => shade(colourOf(line.id), dimmed(line.id), 40)}
            pointColor={({ series: line }) => shade(colourOf(line.id), dimmed(line.id), 20)}
            pointBorderWidth={0}
            enableGridX={false}
            enableGridY
            axisBottom={{
              tickSize: 0,
              tickPadding: 15,
              legend: bottomLegend,
              legendOffset: 50,
              legendPosition: 'middle',
            }}
            axisLeft={{
              tickSize: 0,
              tickPadding: 15,
              legend: leftLegend,
              legendOffset: -55,
              legendPosition: 'middle',
            }}
            useMesh={false}
            enableSlices={false}
            enableCrosshair={false}
            legends={legends}
            layers={withLegendLayers}
          />
        </HoverContext.Provider>
      </Box>
    </ChartPanel>
  );
}
