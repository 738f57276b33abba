// The retraining window's preset: the compression result the user chose to retrain, if any.

import { z } from 'zod';

export const retrainPresetSchema = z.object({
  task: z.literal('retrain'),
  /** The compressed model folder's metadata record, as the toolkit wrote it. */
  selectedCompressedData: z.record(z.string(), z.unknown()).nullable(),
});

export type RetrainPreset = z.output<typeof retrainPresetSchema>;

export function buildRetrainPreset(
  selectedCompressedData: RetrainPreset['selectedCompressedData'],
): RetrainPreset {
  return { task: 'retrain', selectedCompressedData };
}
