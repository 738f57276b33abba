// The compression window's preset: the selected model's trained file and input shape.

import { z } from 'zod/mini';
import type { ModelInfo } from '../../workspace/selection';
import { firstInputShape, inputShapeField, modelPathField } from '../presetFields';

export const compressPresetSchema = z.object({
  task: z.literal('compress'),
  target_model_path: modelPathField,
  inputShape: inputShapeField,
});

export type CompressPreset = z.output<typeof compressPresetSchema>;

export function buildCompressPreset(modelInfo: ModelInfo | undefined): CompressPreset {
  return {
    task: 'compress',
    target_model_path: modelInfo?.paths.trained_pt_path ?? null,
    inputShape: firstInputShape(modelInfo),
  };
}
