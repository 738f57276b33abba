// What a chart's value axis can hold and mark: values too large for the scale are left out of it
// (a diverging loss of 1e308 would turn every position into NaN), and an axis that shows whole
// millions gets ticks only at whole millions, so that no label repeats.

import { fourDecimals, type LinePoint, type LineSeries } from './chartData';

/**
 * Beyond this magnitude a line chart cannot place a value: four decimals mean nothing there,
 * and the scale's arithmetic on the span overflows long before the largest double.
 */
export const LARGEST_DRAWN = 1e15;

export interface LeftOutPoint extends LinePoint {
  series: string;
}

/** The series with only the points the scale can hold, and the points left out, in order. */
export function drawableSeries(series: readonly LineSeries[]): {
  series: LineSeries[];
  leftOut: LeftOutPoint[];
} {
  const leftOut: LeftOutPoint[] = [];
  const drawn = series.map((line) => ({
    id: line.id,
    data: line.data.filter((point) => {
      const fits = Math.abs(point.y) <= LARGEST_DRAWN;
      if (!fits) leftOut.push({ ...point, series: line.id });
      return fits;
    }),
  }));
  return { series: drawn, leftOut };
}

const POINTS_NAMED = 3;

function shownValue(value: number): string {
  return Math.abs(value) >= 1e6 ? value.toExponential(4) : fourDecimals(value);
}

/**
 * The chart's note on the values it leaves out ("1 value too large to draw is left out:
 * valid_loss at Epoch 3 (1.0000e+308)"); null when every value is drawn.
 */
export function leftOutNote(leftOut: readonly LeftOutPoint[], bottomLegend: string): string | null {
  if (leftOut.length === 0) return null;
  const named = leftOut
    .slice(0, POINTS_NAMED)
    .map((point) => `${point.series} at ${bottomLegend} ${point.x} (${shownValue(point.y)})`)
    .join(', ');
  const more = leftOut.length > POINTS_NAMED ? ` and ${leftOut.length - POINTS_NAMED} more` : '';
  const count =
    leftOut.length === 1
      ? '1 value too large to draw is left out'
      : `${leftOut.length} values too large to draw are left out`;
  return `${count}: ${named}${more}`;
}

const MILLION = 1_000_000;
const MOST_TICKS = 6;

/** The smallest step of 1, 2 or 5 times a power of ten, in whole units, that is at least `raw`. */
function wholeStep(raw: number): number {
  if (raw <= 1) return 1;
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((factor) => factor * power).find((step) => step >= raw) ?? 10 * power;
}

/**
 * Ticks at whole millions from the lowest to the highest value (and 0), at most six; so an axis
 * whose labels are whole millions never shows one twice. Values under a million give only 0.
 */
export function wholeMillionTicks(values: readonly number[]): number[] {
  const finite = values.filter((value) => Number.isFinite(value));
  const low = Math.min(0, ...finite) / MILLION;
  const high = Math.max(0, ...finite) / MILLION;
  const step = wholeStep((high - low) / (MOST_TICKS - 1));
  const ticks: number[] = [];
  for (let tick = Math.ceil(low / step) * step; tick <= high; tick += step) {
    ticks.push(tick * MILLION);
  }
  return ticks;
}
