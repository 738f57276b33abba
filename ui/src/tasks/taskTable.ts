// Every task's definition, for the main window: the presets it sends to the task windows, built
// from the model selected at the moment of the request and checked again where they enter the
// task window. A task window reads only its own definition, through its page.

import type { Json } from '../bridge/hostApi';
import type { TaskType } from '../shared/taskFacts';
import type { ServerConnection } from '../workspace/connection';
import type { FolderRecord, ModelInfo } from '../workspace/selection';
import { benchmarkTask } from './benchmark/definition';
import { compressTask } from './compress/definition';
import type { ConvertPresetData } from './convert/preset';
import { convertTask } from './convert/definition';
import { type PresetSchema, readPreset } from './frame/taskHandshake';
import type { RetrainPreset } from './retrain/preset';
import { retrainTask } from './retrain/definition';
import { trainTask } from './train/definition';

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

export const taskDefinitions = {
  train: trainTask,
  compress: compressTask,
  convert: convertTask,
  benchmark: benchmarkTask,
  retrain: retrainTask,
};

type PresetOf<D> = D extends { preset: { schema: PresetSchema<infer Preset> } } ? Preset : never;

/** The payload of "data-transfer-" + T, by task. */
export type TaskPresets = { [T in TaskType]: PresetOf<(typeof taskDefinitions)[T]> };

export type TaskPreset = TaskPresets[TaskType];

/** The definitions as the compiler checks them: each row is its task's, built from the inputs. */
const presetTable: {
  [T in TaskType]: {
    type: T;
    preset: {
      schema: PresetSchema<TaskPresets[T]>;
      build: (inputs: PresetInputs) => TaskPresets[T] | Promise<TaskPresets[T]>;
    };
  };
} = taskDefinitions;

/** Task `task`'s preset for `inputs`; fails when its data cannot be read. */
export async function getExampleCodeData<T extends TaskType>(
  task: T,
  inputs: PresetInputs,
): Promise<TaskPresets[T]> {
  return presetTable[task].preset.build(inputs);
}

/**
 * Reads a preset that another window sent for `task`; undefined when it is not one, so that a
 * malformed event cannot fill a form with garbage.
 */
export function readTaskPreset<T extends TaskType>(
  task: T,
  payload: Json | undefined,
): TaskPresets[T] | undefined {
  return readPreset(presetTable[task].preset.schema, payload);
}
