// The training window's preset: the datasets on the server, by vision task.

import { z } from 'zod/mini';
import type { ServerConnection } from '../../workspace/connection';
import { getDatasetData } from '../../workspace/datasets';

export const trainPresetSchema = z.object({
  task: z.literal('train'),
  datasets: z.nullable(z.record(z.string(), z.array(z.string()))),
});

export type TrainPreset = z.output<typeof trainPresetSchema>;

/** Fails when the server's "datasets" folder cannot be read; null datasets without a server. */
export async function buildTrainPreset(connection: ServerConnection | null): Promise<TrainPreset> {
  return { task: 'train', datasets: await getDatasetData(connection) };
}
