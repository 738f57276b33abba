// The chart series that the main window sends to the visualization window.

import type { ContentsEntry } from './contentsEntry';
import { readResultRecord } from './folderReading';
import type { ModelFigures, TrainingResult } from './resultRecords';
import {
  collectExperiments,
  findCompressionSiblings,
  findModelFolder,
  type FolderRecord,
  type SelectedModelInfo,
} from './selection';
import type { TreeReading } from './treeReading';
import { COMPRESSION_METHODS } from '../shared/vocabulary';

export interface SeriesPoint {
  /** The epoch key. */
  x: string;
  y: number;
}

export interface Series {
  id: string;
  data: SeriesPoint[];
}

export interface TrainVisualData {
  lossData: Series[];
  metricData: Series[];
}

/** Values travel as decimal text; the charts read them back as numbers. */
export interface Bar {
  id: string;
  value: string;
}

export interface CompressMethodData {
  method: string;
  data: { flopsData: Bar[]; sizeData: Bar[]; parameterData: Bar[] };
}

export interface LatencyPoint {
  methodAndRatio: string;
  latency: string;
  device: string;
}

export interface VisualizeData {
  trainVisualData: TrainVisualData | null;
  compressVisualData: CompressMethodData[] | null;
  /** Bars by device for a trained model, latency points for a compressed one. */
  benchmarkVisualData: Bar[] | LatencyPoint[] | null;
  /** The model folder's name, for the window's header and title; sent with "Visualize". */
  modelName?: string;
}

const wholeNumber = /^-?\d+$/;

/** Whole-number epoch keys in numeric order (not 1, 10, 11, 2), then the others as written. */
export function orderEpochKeys(keys: readonly string[]): string[] {
  const numeric = keys.filter((key) => wholeNumber.test(key));
  const other = keys.filter((key) => !wholeNumber.test(key));
  return [...numeric.sort((a, b) => Number(a) - Number(b)), ...other];
}

function seriesOf(id: string, values: Record<string, number>): Series {
  return { id, data: orderEpochKeys(Object.keys(values)).map((x) => ({ x, y: values[x] })) };
}

function trainVisualData(result: TrainingResult | undefined): TrainVisualData | null {
  if (!result?.train_losses || !result.valid_losses) return null;
  const trainMetrics = result.train_metrics ?? {};
  const epochs = orderEpochKeys(Object.keys(trainMetrics));
  const metricData = (result.metrics_list ?? []).map((name) => ({
    id: name,
    data: epochs.flatMap((x) => {
      const y = trainMetrics[x][name]?.mean;
      return typeof y === 'number' ? [{ x, y }] : [];
    }),
  }));
  return {
    lossData: [
      seriesOf('train_loss', result.train_losses),
      seriesOf('valid_loss', result.valid_losses),
    ],
    metricData,
  };
}

const figureFields = {
  flopsData: 'flops',
  sizeData: 'size',
  parameterData: 'number_of_parameters',
} as const satisfies Record<keyof CompressMethodData['data'], keyof ModelFigures>;

const chartNames = ['flopsData', 'sizeData', 'parameterData'] as const;

function methodRank(method: string): number {
  return (COMPRESSION_METHODS as readonly string[]).indexOf(method);
}

function compressVisualData(compressInfo: FolderRecord[]): CompressMethodData[] {
  const original = compressInfo.find((record) => record.status === 'completed')?.results
    ?.original_model;
  const methods = new Map<string, CompressMethodData['data']>();
  for (const record of compressInfo) {
    if (record.status !== 'completed' && record.status !== 'in_progress') continue;
    const method = record.compression_info?.method;
    const ratio = record.compression_info?.ratio;
    if (method === undefined || ratio === undefined) continue;
    const data = methods.get(method) ?? { flopsData: [], sizeData: [], parameterData: [] };
    methods.set(method, data);
    for (const chart of chartNames) {
      const value = record.results?.compressed_model?.[figureFields[chart]];
      if (value !== undefined) data[chart].push({ id: String(ratio), value: String(value) });
    }
  }
  const entries = [...methods].map(([method, data]): CompressMethodData => {
    const sorted: CompressMethodData['data'] = { flopsData: [], sizeData: [], parameterData: [] };
    for (const chart of chartNames) {
      const bars = [...data[chart]].sort((a, b) => Number(a.id) - Number(b.id));
      const figure = original?.[figureFields[chart]];
      sorted[chart] =
        figure === undefined ? bars : [{ id: 'Original', value: String(figure) }, ...bars];
    }
    return { method, data: sorted };
  });
  // Methods the app does not know go first, in the order met; known ones in their fixed order.
  const unknown = entries.filter((entry) => methodRank(entry.method) < 0);
  const known = entries
    .filter((entry) => methodRank(entry.method) >= 0)
    .sort((a, b) => methodRank(a.method) - methodRank(b.method));
  return [...unknown, ...known];
}

function deviceBars(selection: SelectedModelInfo): Bar[] {
  return (selection.benchmarkInfo ?? []).flatMap((record) => {
    const id = record.benchmark_task_info?.display_device_name;
    const latency = record.benchmark_result?.latency;
    if (record.status !== 'completed' || id === undefined || latency === undefined) return [];
    return [{ id, value: String(latency) }];
  });
}

function latencyPoints(
  contents: readonly ContentsEntry[],
  displayPath: string,
  reading: TreeReading,
): LatencyPoint[] {
  const found = findModelFolder(contents, displayPath, reading);
  if (!found) return [];
  const record = readResultRecord(found.modelFolder.content, reading);
  const siblings = findCompressionSiblings(
    found.kindFolder,
    found.modelFolder,
    record?.input_model_path,
    reading,
  );
  return siblings.flatMap(({ folder, record: sibling }) => {
    const method = sibling.compression_info?.method;
    const ratio = sibling.compression_info?.ratio;
    if (method === undefined || ratio === undefined) return [];
    return collectExperiments(folder, reading).benchmarkInfo.flatMap((benchmark) => {
      const latency = benchmark.benchmark_result?.latency;
      if (benchmark.status !== 'completed' || latency === undefined) return [];
      const info = benchmark.benchmark_task_info;
      const dataType = info?.data_type === undefined ? '' : ` (${info.data_type})`;
      return [
        {
          methodAndRatio: `${method}_${String(ratio)}`,
          latency: String(latency),
          device: `${info?.display_device_name ?? ''}${dataType}`,
        },
      ];
    });
  });
}

/** The visualization record of the selected model; each part null when there is nothing to show. */
export function buildVisualizeData(
  contents: readonly ContentsEntry[] | null,
  selection: SelectedModelInfo,
  reading: TreeReading,
): VisualizeData {
  const modelInfo = selection.modelInfo;
  const result: VisualizeData = {
    trainVisualData: trainVisualData(modelInfo?.training_result),
    compressVisualData: null,
    benchmarkVisualData: null,
  };
  if (selection.compressInfo) {
    result.compressVisualData = compressVisualData(selection.compressInfo);
  }
  if (!modelInfo || !contents || contents.length === 0) return result;
  if (
    modelInfo.task_type === 'train' &&
    result.compressVisualData === null &&
    selection.benchmarkInfo
  ) {
    result.benchmarkVisualData = deviceBars(selection);
  } else if (modelInfo.task_type === 'compress') {
    result.benchmarkVisualData = latencyPoints(contents, modelInfo.paths.display_path, reading);
  }
  return result;
}
