// The benchmarking window's preset: the options built from the model's completed conversions.

import { z } from 'zod';

export const benchmarkPresetSchema = z.object({
  task: z.literal('benchmark'),
  benchmarkOptions: z.array(z.record(z.string(), z.unknown())).optional(),
});

export type BenchmarkPreset = z.output<typeof benchmarkPresetSchema>;

export function buildBenchmarkPreset(): BenchmarkPreset {
  return { task: 'benchmark' };
}
