// The chart rules of the visualization window that do not depend on drawing: colours, value rules,
// the latency views of a compressed model, their drop-down options, axis turns and tooltip texts.
// The record comes from another window, so every list is read item by item here and items of the
// wrong shape are left out rather than drawn wrongly.

import { middleCut } from '../../shared/middleCut';
import type { JsonRecord } from '../../shared/windowEvents';

/** In series order for lines and bar order for bars; the eighth takes the first again. */
const CHART_COLOURS = [
  '#B9F1F9',
  '#D6BCF6',
  '#BDE5C6',
  '#FFF6C3',
  '#F2C069',
  '#E6A2A1',
  '#CDCFD4',
] as const;

export function chartColour(index: number): string {
  const count = CHART_COLOURS.length;
  return CHART_COLOURS[((index % count) + count) % count];
}

export interface LinePoint {
  x: string;
  y: number;
}

export interface LineSeries {
  id: string;
  data: LinePoint[];
}

/** A bar as drawn: its label and its value read as a number. */
export type ChartBar = {
  id: string;
  value: number;
};

export interface LatencyPoint {
  methodAndRatio: string;
  latency: number;
  device: string;
}

function isRecord(value: unknown): value is JsonRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function listOf<T>(value: unknown, read: (item: unknown) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    const found = read(item);
    return found === undefined ? [] : [found];
  });
}

/** Decimal text (or a number) as a finite number; undefined for anything else. */
export function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}

function readPoint(item: unknown): LinePoint | undefined {
  if (!isRecord(item)) return undefined;
  const y = readNumber(item.y);
  const x = typeof item.x === 'string' || typeof item.x === 'number' ? String(item.x) : undefined;
  return x === undefined || y === undefined ? undefined : { x, y };
}

/** Line series as sent (`id`, `data` of `x` and `y`), in the order given. */
export function readSeries(value: unknown): LineSeries[] {
  return listOf(value, (item) => {
    if (!isRecord(item) || (typeof item.id !== 'string' && typeof item.id !== 'number')) {
      return undefined;
    }
    return { id: String(item.id), data: listOf(item.data, readPoint) };
  });
}

/** Bars as sent (`id`, `value` as decimal text), in the order given. */
export function readBars(value: unknown): ChartBar[] {
  return listOf(value, (item) => {
    if (!isRecord(item) || typeof item.id !== 'string') return undefined;
    const number = readNumber(item.value);
    return number === undefined ? undefined : { id: item.id, value: number };
  });
}

/** Latency points of a compressed model (`methodAndRatio`, `latency`, `device`). */
export function readLatencyPoints(value: unknown): LatencyPoint[] {
  return listOf(value, (item) => {
    if (!isRecord(item)) return undefined;
    const { methodAndRatio, device } = item;
    const latency = readNumber(item.latency);
    if (typeof methodAndRatio !== 'string' || typeof device !== 'string') return undefined;
    return latency === undefined ? undefined : { methodAndRatio, latency, device };
  });
}

export interface CompressCharts {
  method: string;
  sizeData: ChartBar[];
  flopsData: ChartBar[];
  parameterData: ChartBar[];
}

/** One entry per compression method, in the order sent. */
export function readCompressCharts(value: unknown): CompressCharts[] {
  return listOf(value, (item) => {
    if (!isRecord(item) || typeof item.method !== 'string' || !isRecord(item.data)) {
      return undefined;
    }
    const { data } = item;
    return {
      method: item.method,
      sizeData: readBars(data.sizeData),
      flopsData: readBars(data.flopsData),
      parameterData: readBars(data.parameterData),
    };
  });
}

function distinct(values: readonly string[]): string[] {
  return [...new Set(values)];
}

/** The method-and-ratio drop-down: distinct values in order of first appearance. */
export function methodAndRatioOptions(points: readonly LatencyPoint[]): string[] {
  return distinct(points.map((point) => point.methodAndRatio));
}

/** The device drop-down: distinct values in order of first appearance. */
export function deviceOptions(points: readonly LatencyPoint[]): string[] {
  return distinct(points.map((point) => point.device));
}

/** What a drop-down shows: its value when it is an option, else the first option. */
export function shownOption(options: readonly string[], value: string | null): string | null {
  if (value !== null && options.includes(value)) return value;
  return options[0] ?? null;
}

/** "Latency by Device": the chosen method and ratio's points, highest latency first. */
export function latencyByDevice(
  points: readonly LatencyPoint[],
  methodAndRatio: string | null,
): ChartBar[] {
  return points
    .filter((point) => point.methodAndRatio === methodAndRatio)
    .map((point) => ({ id: point.device, value: point.latency }))
    .sort((a, b) => b.value - a.value);
}

/** "Latency by Compression Ratio": one series named after the device, in list order. */
export function latencyByRatio(points: readonly LatencyPoint[], device: string | null): LineSeries {
  return {
    id: device ?? '',
    data: points
      .filter((point) => point.device === device)
      .map((point) => ({ x: point.methodAndRatio, y: point.latency })),
  };
}

/** How a bar chart shows its values on the left axis and in its tooltip. */
export type ValueRule = 'asStored' | 'millionsWhole' | 'millionsFourDecimals';

export function applyValueRule(rule: ValueRule, value: number): string {
  switch (rule) {
    case 'asStored':
      return String(value);
    case 'millionsWhole':
      return String(Math.round(value / 1_000_000));
    case 'millionsFourDecimals':
      return (value / 1_000_000).toFixed(4);
  }
}

/**
 * The value range of a line chart: it follows the data; a single value (or all equal) gets a
 * band of 10 % around it, so that its points stand in the middle of a readable axis.
 */
export function lineValueRange(series: readonly LineSeries[]): {
  min: number | 'auto';
  max: number | 'auto';
} {
  const values = series.flatMap((line) => line.data.map((point) => point.y));
  if (values.length === 0 || values.some((value) => value !== values[0])) {
    return { min: 'auto', max: 'auto' };
  }
  const spread = Math.abs(values[0]) * 0.1 || 1;
  return { min: values[0] - spread, max: values[0] + spread };
}

/** Line values: exactly four decimals. */
export function fourDecimals(value: number): string {
  return value.toFixed(4);
}

export const BAR_LABEL_LIMIT = 20;
/** More bars than this turn the bottom labels, unless the chart turns them itself. */
export const BAR_TURN_THRESHOLD = 15;

/**
 * A bottom label in at most 20 characters, cut in the middle: devices that differ only in their
 * data type ("… (FP16)", "… (FP32)") stay told apart.
 */
export function cutLabel(label: string): string {
  return middleCut(label, BAR_LABEL_LIMIT);
}

/** The bottom axis's turn (degrees) and tick length of a bar chart. */
export function barBottomTicks(
  barCount: number,
  ownTurn: number | undefined,
): { tickRotation: number; tickSize: number } {
  if (ownTurn !== undefined) return { tickRotation: ownTurn, tickSize: 0 };
  return barCount > BAR_TURN_THRESHOLD
    ? { tickRotation: 25, tickSize: 5 }
    : { tickRotation: 0, tickSize: 0 };
}

/** The two lines of a bar's tooltip. */
export function barTooltipLines(
  bar: ChartBar,
  chart: { bottomLegend: string; leftLegend: string; rule: ValueRule; unit?: string },
): [string, string] {
  const first = bar.id === 'Original' ? 'Original' : `${chart.bottomLegend}: ${bar.id}`;
  const shown = String(Number(applyValueRule(chart.rule, bar.value)));
  const unit = chart.unit ? ` ${chart.unit}` : '';
  return [first, `${chart.leftLegend}: ${shown}${unit}`];
}

/** The line tooltip: the bottom legend, the x value and the y value with four decimals. */
export function lineTooltipText(bottomLegend: string, point: LinePoint): string {
  return `${bottomLegend} ${point.x} : ${fourDecimals(point.y)}`;
}

/**
 * The index of the position horizontally nearest to `x`; of equally near ones the first;
 * undefined for no positions.
 */
export function nearestIndex(positions: readonly number[], x: number): number | undefined {
  let best: number | undefined;
  positions.forEach((position, index) => {
    if (best === undefined || Math.abs(position - x) < Math.abs(positions[best] - x)) best = index;
  });
  return best;
}
