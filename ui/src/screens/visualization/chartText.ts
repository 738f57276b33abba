// The text alternative of a chart: one sentence that says what it shows, and its values as a
// table, for a screen reader or anyone who wants the numbers rather than the drawing. The cells
// say exactly what the tooltips say.

import {
  applyValueRule,
  type ChartBar,
  fourDecimals,
  type LineSeries,
  type ValueRule,
} from './chartData';

export interface ChartTable {
  columns: string[];
  rows: string[][];
}

/** "Loss Function: Loss by Epoch, 2 series (train_loss, valid_loss)." */
export function lineChartSummary(
  title: string,
  series: readonly LineSeries[],
  bottomLegend: string,
  leftLegend: string,
): string {
  const names = series.map((line) => line.id).join(', ');
  const count = series.length === 1 ? '1 series' : `${series.length} series`;
  return `${title}: ${leftLegend} by ${bottomLegend}, ${count}${names ? ` (${names})` : ''}.`;
}

/** "Latency by Device: Latency by Device, 3 bars." */
export function barChartSummary(
  title: string,
  bars: readonly ChartBar[],
  bottomLegend: string,
  leftLegend: string,
): string {
  const count = bars.length === 1 ? '1 bar' : `${bars.length} bars`;
  return `${title}: ${leftLegend} by ${bottomLegend}, ${count}.`;
}

/**
 * One row per bottom value, in the order the first series that has it draws it, one column per
 * series; a cell is empty where a series has no point at that value.
 */
export function lineChartTable(series: readonly LineSeries[], bottomLegend: string): ChartTable {
  const keys: string[] = [];
  const seen = new Set<string>();
  for (const line of series) {
    for (const point of line.data) {
      if (!seen.has(point.x)) {
        seen.add(point.x);
        keys.push(point.x);
      }
    }
  }
  const valuesBySeries = series.map(
    (line) => new Map(line.data.map((point) => [point.x, fourDecimals(point.y)])),
  );
  return {
    columns: [bottomLegend, ...series.map((line) => line.id)],
    rows: keys.map((key) => [key, ...valuesBySeries.map((values) => values.get(key) ?? '')]),
  };
}

/** One row per bar, its full label (never cut) and its value as the tooltip shows it. */
export function barChartTable(
  bars: readonly ChartBar[],
  chart: { bottomLegend: string; leftLegend: string; rule: ValueRule; unit?: string },
): ChartTable {
  const unit = chart.unit ? ` (${chart.unit})` : '';
  return {
    columns: [chart.bottomLegend, `${chart.leftLegend}${unit}`],
    rows: bars.map((bar) => [bar.id, String(Number(applyValueRule(chart.rule, bar.value)))]),
  };
}
