// The conversion window's preset: the ONNX file to convert (the compressed one when there is one),
// the model's conversion options, and the device chosen for a benchmark, if any.

import { z } from 'zod/mini';
import { availableOptionSchema } from '../../workspace/resultRecords';
import type { ModelInfo } from '../../workspace/selection';
import { firstInputShape, inputShapeField, modelPathField } from '../presetFields';

/** The device chosen in the benchmark device dialog, which the conversion page preselects. */
export const convertPresetDataSchema = z.looseObject({
  device_name: z.string(),
  software_version: z.optional(z.nullable(z.string())),
  target_framework: z.string(),
});

export type ConvertPresetData = z.output<typeof convertPresetDataSchema>;

export const convertPresetSchema = z.object({
  task: z.literal('convert'),
  target_model_path: modelPathField,
  inputShape: inputShapeField,
  availableOptions: z.nullable(z.array(availableOptionSchema)),
  presetData: z.nullable(convertPresetDataSchema),
});

export type ConvertPreset = z.output<typeof convertPresetSchema>;

export function buildConvertPreset(
  modelInfo: ModelInfo | undefined,
  presetData: ConvertPresetData | null,
): ConvertPreset {
  return {
    task: 'convert',
    target_model_path:
      modelInfo?.paths.compressed_onnx_path ?? modelInfo?.paths.trained_onnx_path ?? null,
    inputShape: firstInputShape(modelInfo),
    availableOptions: modelInfo?.available_options ?? null,
    presetData,
  };
}
