// The presets the main window sends to the task windows: one record per task, built from the
// model selected at the moment of the request and checked again where it enters the task window.

import type { z } from 'zod/mini';
import type { Json } from '../bridge/hostApi';
import type { TaskType } from '../shared/vocabulary';
import type { ServerConnection } from '../workspace/connection';
import type { FolderRecord, ModelInfo } from '../workspace/selection';
import {
  type BenchmarkPreset,
  benchmarkPresetSchema,
  buildBenchmarkPreset,
} from './benchmark/preset';
import { buildCompressPreset, type CompressPreset, compressPresetSchema } from './compress/preset';
import {
  buildConvertPreset,
  type ConvertPreset,
  type ConvertPresetData,
  convertPresetSchema,
} from './convert/preset';
import { buildRetrainPreset, type RetrainPreset, retrainPresetSchema } from './retrain/preset';
import { buildTrainPreset, type TrainPreset, trainPresetSchema } from './train/preset';

/** The payload of "data-transfer-" + T, by task. */
export interface TaskPresets {
  train: TrainPreset;
  retrain: RetrainPreset;
  compress: CompressPreset;
  convert: ConvertPreset;
  benchmark: BenchmarkPreset;
}

export type TaskPreset = TaskPresets[TaskType];

/** What the main window knows when it builds a preset; read by the caller, not here. */
export interface PresetInputs {
  /** The model selected now, if any. */
  modelInfo: ModelInfo | undefined;
  /** The selected model's conversions, newest first; undefined when it has none. */
  convertInfo: readonly FolderRecord[] | undefined;
  /** The server; null when none is set. */
  connection: ServerConnection | null;
  /** The device stored by the benchmark device dialog for the next conversion. */
  convertPresetData: ConvertPresetData | null;
  /** The compression record stored by the compression table's Retrain action. */
  selectedCompressInfo: RetrainPreset['selectedCompressedData'];
}

const presetBuilders: {
  [T in TaskType]: (inputs: PresetInputs) => TaskPresets[T] | Promise<TaskPresets[T]>;
} = {
  train: ({ connection }) => buildTrainPreset(connection),
  retrain: ({ selectedCompressInfo }) => buildRetrainPreset(selectedCompressInfo),
  compress: ({ modelInfo }) => buildCompressPreset(modelInfo),
  convert: ({ modelInfo, convertPresetData }) => buildConvertPreset(modelInfo, convertPresetData),
  benchmark: ({ convertInfo }) => buildBenchmarkPreset(convertInfo),
};

/** Task `task`'s preset for `inputs`; fails when its data cannot be read. */
export async function getExampleCodeData<T extends TaskType>(
  task: T,
  inputs: PresetInputs,
): Promise<TaskPresets[T]> {
  return presetBuilders[task](inputs);
}

const presetSchemas: { [T in TaskType]: z.ZodMiniType<TaskPresets[T]> } = {
  train: trainPresetSchema,
  retrain: retrainPresetSchema,
  compress: compressPresetSchema,
  convert: convertPresetSchema,
  benchmark: benchmarkPresetSchema,
};

/**
 * Reads a preset that another window sent for `task`; undefined when it is not one, so that a
 * malformed event cannot fill a form with garbage.
 */
export function readTaskPreset<T extends TaskType>(
  task: T,
  payload: Json | undefined,
): TaskPresets[T] | undefined {
  const result = presetSchemas[task].safeParse(payload);
  return result.success ? result.data : undefined;
}
