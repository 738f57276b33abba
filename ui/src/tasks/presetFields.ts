// What several task presets carry, checked with the same rules wherever a preset enters a window.

import { z } from 'zod/mini';
import { inputShapeSchema } from '../workspace/resultRecords';
import type { ModelInfo } from '../workspace/selection';

/** A model file's path on the server; null when the selected model has none. */
export const modelPathField = z.nullable(z.string());

/** The first input shape of the model (batch, channel, dimension); null when unknown. */
export const inputShapeField = z.nullable(inputShapeSchema);

export function firstInputShape(modelInfo: ModelInfo | undefined) {
  return modelInfo?.model_detail.input_shapes?.[0] ?? null;
}
