// The retraining window's preset: the compression result the user chose to retrain, if any.

import { z } from 'zod/mini';
import { type ResultRecord, toResultRecord } from '../../workspace/resultRecords';

/**
 * The compressed model folder's metadata record as the toolkit wrote it, checked like every
 * result file: a field of the wrong shape is dropped, so the form leaves it at its default.
 */
const compressedDataSchema = z.pipe(
  z.record(z.string(), z.unknown()),
  z.transform((record): ResultRecord => toResultRecord(record) ?? {}),
);

export const retrainPresetSchema = z.object({
  task: z.literal('retrain'),
  selectedCompressedData: z.nullable(compressedDataSchema),
});

export type RetrainPreset = z.output<typeof retrainPresetSchema>;

export function buildRetrainPreset(
  selectedCompressedData: RetrainPreset['selectedCompressedData'],
): RetrainPreset {
  return { task: 'retrain', selectedCompressedData };
}
