// The benchmarking window's preset: one option per distinct completed conversion of the selected
// model, the newest conversion of each device, software version and data type.

import { z } from 'zod/mini';
import type { FolderRecord } from '../../workspace/selection';

/** A converted model that can be benchmarked; fields in the order of its JSON text. */
export const benchmarkOptionSchema = z.object({
  device_name: z.string(),
  display_device_name: z.optional(z.string()),
  software_version: z.optional(z.string()),
  display_software_version: z.optional(z.string()),
  converted_model_path: z.string(),
  display_brand_name: z.optional(z.string()),
  data_type: z.optional(z.string()),
});

export type BenchmarkOption = z.output<typeof benchmarkOptionSchema>;

export const benchmarkPresetSchema = z.object({
  task: z.literal('benchmark'),
  benchmarkOptions: z.array(benchmarkOptionSchema),
});

export type BenchmarkPreset = z.output<typeof benchmarkPresetSchema>;

/**
 * The options of the selected model's conversions (`convertInfo`, newest first): completed ones
 * only, the first (newest) of each device, software version and data type, in that order. A
 * record without a device or a converted file is left out: there is nothing to benchmark.
 */
export function benchmarkOptions(convertInfo: readonly FolderRecord[] | undefined) {
  const seen = new Set<string>();
  const options: BenchmarkOption[] = [];
  for (const record of convertInfo ?? []) {
    if (record.status !== 'completed') continue;
    const info = record.convert_task_info ?? {};
    const key = JSON.stringify([info.device_name, info.software_version, info.data_type]);
    if (seen.has(key)) continue;
    seen.add(key);
    if (info.device_name === undefined || record.converted_model_path === undefined) continue;
    options.push({
      device_name: info.device_name,
      display_device_name: info.display_device_name,
      software_version: info.software_version,
      display_software_version: info.display_software_version,
      converted_model_path: record.converted_model_path,
      display_brand_name: info.display_brand_name,
      data_type: info.data_type,
    });
  }
  return options;
}

export function buildBenchmarkPreset(
  convertInfo: readonly FolderRecord[] | undefined,
): BenchmarkPreset {
  return { task: 'benchmark', benchmarkOptions: benchmarkOptions(convertInfo) };
}
