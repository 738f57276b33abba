// The presets the main window sends to the task windows, built from the model selected at the
// moment of the request.

import type { Json } from '../bridge/hostApi';
import type { TaskPresets } from '../shared/windowEvents';
import { useContentsStore } from '../workspace/contentsModel';
import { getDatasetData } from '../workspace/datasets';
import type { ModelInfo } from '../workspace/selection';
import type { TaskType } from '../shared/vocabulary';

// The records come from parsed JSON files, so they are JSON already; this only restates the type.
function asJson(value: unknown): Json {
  return value === undefined ? null : (value as Json);
}

function firstInputShape(modelInfo: ModelInfo | undefined): Json {
  return asJson(modelInfo?.model_detail.input_shapes?.[0]);
}

type PresetBuilders = {
  [T in TaskType]: (modelInfo: ModelInfo | undefined) => Promise<TaskPresets[T]>;
};

const presetBuilders: PresetBuilders = {
  train: async () => ({ task: 'train', datasets: asJson(await getDatasetData()) }),
  retrain: () => Promise.resolve({ task: 'retrain', selectedCompressedData: null }),
  compress: (modelInfo) =>
    Promise.resolve({
      task: 'compress',
      target_model_path: asJson(modelInfo?.paths.trained_pt_path),
      inputShape: firstInputShape(modelInfo),
    }),
  convert: (modelInfo) =>
    Promise.resolve({
      task: 'convert',
      target_model_path: asJson(
        modelInfo?.paths.compressed_onnx_path ?? modelInfo?.paths.trained_onnx_path,
      ),
      inputShape: firstInputShape(modelInfo),
      availableOptions: asJson(modelInfo?.available_options),
      presetData: null,
    }),
  benchmark: () => Promise.resolve({ task: 'benchmark' }),
};

/** Task `task`'s preset for the model selected now; fails when its data cannot be read. */
export function getExampleCodeData<T extends TaskType>(task: T): Promise<TaskPresets[T]> {
  const { modelInfo } = useContentsStore.getState().selectedModelInfo;
  return presetBuilders[task](modelInfo);
}
