// What the visualization page shows of a record, and how its state follows the records that
// arrive: a record sent by "Visualize" starts the view afresh, a live update of the same model
// keeps what the user chose.

import type { VisualizeData } from '../../workspace/visualizeData';
import {
  type ChartBar,
  type CompressCharts,
  deviceOptions,
  type LatencyPoint,
  type LineSeries,
  methodAndRatioOptions,
  readBars,
  readCompressCharts,
  readLatencyPoints,
  readSeries,
} from './chartData';

export interface TrainCharts {
  lossData: LineSeries[];
  metricData: LineSeries[];
}

export type BenchmarkView =
  { kind: 'devices'; bars: ChartBar[] } | { kind: 'latency'; points: LatencyPoint[] };

export interface VisualizationView {
  train: TrainCharts | null;
  /** One entry per method; empty when the Compress section is not shown. */
  compress: CompressCharts[];
  /** Null when the Benchmark section is not shown. */
  benchmark: BenchmarkView | null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The sections and charts of a record. */
export function readView(data: VisualizeData): VisualizationView {
  const trainData: unknown = data.trainVisualData;
  const train = isRecord(trainData)
    ? { lossData: readSeries(trainData.lossData), metricData: readSeries(trainData.metricData) }
    : null;
  const compress = readCompressCharts(data.compressVisualData);
  const sent: unknown = data.benchmarkVisualData;
  let benchmark: BenchmarkView | null = null;
  if (Array.isArray(sent) && sent.length > 0) {
    // A compressed model's benchmarks are latency points; a trained model's are bars.
    benchmark =
      compress.length > 0
        ? { kind: 'latency', points: readLatencyPoints(sent) }
        : { kind: 'devices', bars: readBars(sent) };
  }
  return { train, compress, benchmark };
}

export const SECTIONS = ['train', 'compress', 'benchmark'] as const;
export type SectionKey = (typeof SECTIONS)[number];

export interface VisualizationState {
  view: VisualizationView | null;
  /** The model shown, as the main window names it; null until a record names one. */
  modelName: string | null;
  /** The method of the selected compression tab. */
  tab: string | null;
  expanded: Record<SectionKey, boolean>;
  /** The choices of the two latency drop-downs. */
  methodAndRatio: string | null;
  device: string | null;
}

const allExpanded: Record<SectionKey, boolean> = { train: true, compress: true, benchmark: true };

export const initialVisualizationState: VisualizationState = {
  view: null,
  modelName: null,
  tab: null,
  expanded: allExpanded,
  methodAndRatio: null,
  device: null,
};

function latencyPointsOf(view: VisualizationView): LatencyPoint[] {
  return view.benchmark?.kind === 'latency' ? view.benchmark.points : [];
}

/** Longest model name shown; a window title stays one readable line. */
const MAX_MODEL_NAME = 120;

/** The record's model name as one plain line, or null when it names none. */
export function readModelName(data: VisualizeData): string | null {
  const sent: unknown = data.modelName;
  if (typeof sent !== 'string') return null;
  // eslint-disable-next-line no-control-regex
  const plain = [...sent.replace(/[\u0000-\u001f\u007f]/g, ' ').trim()];
  if (plain.length === 0) return null;
  return plain.length > MAX_MODEL_NAME
    ? `${plain.slice(0, MAX_MODEL_NAME - 1).join('')}…`
    : plain.join('');
}

/** The window's title: the window's own name, then the model it shows. */
export function visualizationTitle(modelName: string | null): string {
  return modelName === null ? 'Visualization' : `Visualization — ${modelName}`;
}

/** A record sent by "Visualize": first tab, every section open, first drop-down options. */
export function showRecord(data: VisualizeData): VisualizationState {
  const view = readView(data);
  const points = latencyPointsOf(view);
  return {
    view,
    modelName: readModelName(data),
    tab: view.compress[0]?.method ?? null,
    expanded: allExpanded,
    methodAndRatio: methodAndRatioOptions(points)[0] ?? null,
    device: deviceOptions(points)[0] ?? null,
  };
}

function kept(value: string | null, options: readonly string[]): string | null {
  return value !== null && options.includes(value) ? value : (options[0] ?? null);
}

/**
 * A fresh record of the model shown, sent while its training or compression runs: the charts
 * change, the tab, the open sections and the drop-down choices stay where they still exist.
 */
export function updateRecord(state: VisualizationState, data: VisualizeData): VisualizationState {
  const view = readView(data);
  const points = latencyPointsOf(view);
  return {
    view,
    modelName: readModelName(data) ?? state.modelName,
    tab: kept(
      state.tab,
      view.compress.map((entry) => entry.method),
    ),
    expanded: state.expanded,
    methodAndRatio: kept(state.methodAndRatio, methodAndRatioOptions(points)),
    device: kept(state.device, deviceOptions(points)),
  };
}
