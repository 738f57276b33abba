// The toolkit writes the result files on the server and the app only reads them, so every field
// is checked on the way in: a value of the wrong shape is dropped (treated as absent) instead of
// reaching a screen, and fields the app does not know pass through untouched.

import { z } from 'zod/mini';

function optional<T extends z.ZodMiniType>(schema: T) {
  return z.catch(z.optional(schema), undefined);
}

/** A record of which only the values that fit `value` are kept. */
function entriesOf<T extends z.ZodMiniType>(value: T) {
  return z.pipe(
    z.record(z.string(), z.unknown()),
    z.transform((record) => {
      const kept: Record<string, z.output<T>> = {};
      for (const [key, item] of Object.entries(record)) {
        const parsed = value.safeParse(item);
        if (parsed.success) kept[key] = parsed.data;
      }
      return kept;
    }),
  );
}

/** A list of which only the items that fit `item` are kept. */
function itemsOf<T extends z.ZodMiniType>(item: T) {
  return z.pipe(
    z.array(z.unknown()),
    z.transform((list) =>
      list.flatMap((value) => {
        const parsed = item.safeParse(value);
        return parsed.success ? [parsed.data] : [];
      }),
    ),
  );
}

const text = z.string();
const scalar = z.union([z.string(), z.number()]);

const errorDetailSchema = z.looseObject({
  name: optional(text),
  message: optional(text),
  data: optional(z.looseObject({ error_log: optional(text) })),
});

const figuresSchema = z.looseObject({
  size: optional(z.number()),
  flops: optional(z.number()),
  number_of_parameters: optional(z.number()),
});

export const inputShapeSchema = z.looseObject({
  channel: optional(z.number()),
  dimension: optional(itemsOf(z.number())),
});

const softwareVersionSchema = z.looseObject({
  software_version: optional(text),
  display_software_versions: optional(text),
});

const deviceOptionSchema = z.looseObject({
  device_name: optional(text),
  display_device_name: optional(text),
  software_versions: optional(itemsOf(softwareVersionSchema)),
  data_types: optional(itemsOf(text)),
});

export const availableOptionSchema = z.looseObject({
  framework: optional(text),
  display_framework: optional(text),
  devices: optional(itemsOf(deviceOptionSchema)),
});

const metricValueSchema = z.looseObject({ mean: optional(z.nullable(z.number())) });

const trainingResultSchema = z.looseObject({
  train_losses: optional(entriesOf(z.number())),
  valid_losses: optional(entriesOf(z.number())),
  train_metrics: optional(entriesOf(entriesOf(metricValueSchema))),
  valid_metrics: optional(entriesOf(entriesOf(metricValueSchema))),
  metrics_list: optional(itemsOf(text)),
  best_epoch: optional(scalar),
  primary_metric: optional(text),
});

const resultRecordSchema = z.looseObject({
  task_type: optional(text),
  status: optional(text),
  error_detail: optional(errorDetailSchema),
  output_dir: optional(text),
  best_onnx_model_path: optional(text),
  best_fx_model_path: optional(text),
  input_model_path: optional(text),
  compressed_model_path: optional(text),
  compressed_onnx_model_path: optional(text),
  compression_info: optional(
    z.looseObject({ method: optional(text), ratio: optional(z.number()) }),
  ),
  results: optional(
    z.looseObject({
      original_model: optional(figuresSchema),
      compressed_model: optional(figuresSchema),
    }),
  ),
  model_info: optional(
    z.looseObject({
      dataset: optional(text),
      input_shapes: optional(itemsOf(inputShapeSchema)),
      model: optional(text),
      task: optional(text),
    }),
  ),
  training_info: optional(
    z.looseObject({
      batch_size: optional(scalar),
      epochs: optional(scalar),
      learning_rate: optional(scalar),
      optimizer: optional(scalar),
    }),
  ),
  training_result: optional(trainingResultSchema),
  available_options: optional(itemsOf(availableOptionSchema)),
  convert_task_info: optional(
    z.looseObject({
      device_name: optional(text),
      display_device_name: optional(text),
      software_version: optional(text),
      display_software_version: optional(text),
      display_brand_name: optional(text),
      display_framework: optional(text),
      data_type: optional(text),
    }),
  ),
  converted_model_path: optional(text),
});

const benchmarkRecordSchema = z.looseObject({
  status: optional(text),
  benchmark_task_info: optional(
    z.looseObject({
      display_device_name: optional(text),
      display_software_version: optional(text),
      display_framework: optional(text),
      data_type: optional(text),
    }),
  ),
  benchmark_result: optional(z.looseObject({ latency: optional(z.number()) })),
  error_detail: optional(errorDetailSchema),
});

export type ErrorDetail = z.output<typeof errorDetailSchema>;
export type ModelFigures = z.output<typeof figuresSchema>;
export type InputShape = z.output<typeof inputShapeSchema>;
export type AvailableOption = z.output<typeof availableOptionSchema>;
export type TrainingResult = z.output<typeof trainingResultSchema>;
/** The content of a model's or a conversion's "metadata.json". */
export type ResultRecord = z.output<typeof resultRecordSchema>;
/** One record of a "benchmark.json" list. */
export type BenchmarkRecord = z.output<typeof benchmarkRecordSchema>;

/** The record in a parsed "metadata.json"; undefined when the file holds no JSON object. */
export function toResultRecord(json: unknown): ResultRecord | undefined {
  const parsed = resultRecordSchema.safeParse(json);
  return parsed.success ? parsed.data : undefined;
}

/** The records of a parsed "benchmark.json"; items that are not objects are left out. */
export function toBenchmarkRecords(json: unknown): BenchmarkRecord[] {
  const parsed = itemsOf(benchmarkRecordSchema).safeParse(json);
  return parsed.success ? parsed.data : [];
}
