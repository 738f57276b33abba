// The benchmarking form: one choice among the options the preset brings, shown as one drop-down
// per brand, and the one benchmark entry of the chosen option.

import { z } from 'zod/mini';
import type { ChangeSelectedModel } from '../../shared/windowEvents';
import type { Settings } from '../../workspace/settingsStore';
import { type BenchmarkOption, benchmarkOptionSchema } from './preset';

export const benchmarkMessages = {
  /** Why Run stays disabled on a page without options. */
  noOption:
    'There is no completed conversion of this model to benchmark. Convert the model first, then benchmark the converted model.',
} as const;

export const benchmarkFormSchema = z.object({
  username: z.string(),
  password: z.string(),
  /** The chosen option's JSON text; empty while there is none to choose. */
  deviceInfo: z
    .string()
    .check(z.refine((text) => readOption(text) !== null, { message: benchmarkMessages.noOption })),
});

export type BenchmarkForm = z.output<typeof benchmarkFormSchema>;

export function benchmarkFormDefaults(settings: Partial<Settings> | null): BenchmarkForm {
  return {
    username: settings?.username ?? '',
    password: settings?.password ?? '',
    deviceInfo: '',
  };
}

/** The option as the form holds it: JSON with the keys in the order of the option record. */
export function optionText(option: BenchmarkOption): string {
  return JSON.stringify({
    device_name: option.device_name,
    display_device_name: option.display_device_name,
    software_version: option.software_version,
    display_software_version: option.display_software_version,
    converted_model_path: option.converted_model_path,
    display_brand_name: option.display_brand_name,
    data_type: option.data_type,
  });
}

/** The option a `deviceInfo` text holds; null for empty or unreadable text. */
export function readOption(deviceInfo: string): BenchmarkOption | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(deviceInfo);
  } catch {
    return null;
  }
  const option = benchmarkOptionSchema.safeParse(parsed);
  return option.success ? option.data : null;
}

/** "Orin 6.0 (FP16)"; without a software version label, "Orin (FP16)". */
export function optionLabel(option: BenchmarkOption): string {
  const version = option.display_software_version;
  const device = option.display_device_name ?? option.device_name;
  const name = version === undefined || version === '' ? device : `${device} ${version}`;
  return `${name} (${option.data_type ?? ''})`;
}

export interface BrandChoice {
  brand: string;
  items: { value: string; label: string }[];
}

/** One drop-down per brand, in the order the brands first occur; the options in list order. */
export function brandChoices(options: readonly BenchmarkOption[]): BrandChoice[] {
  const brands: BrandChoice[] = [];
  for (const option of options) {
    const brand = option.display_brand_name ?? '';
    let choice = brands.find((entry) => entry.brand === brand);
    if (choice === undefined) {
      choice = { brand, items: [] };
      brands.push(choice);
    }
    choice.items.push({ value: optionText(option), label: optionLabel(option) });
  }
  return brands;
}

/** `defaults` with the first item of the first brand chosen, when there is one. */
export function applyBenchmarkOptions(
  defaults: BenchmarkForm,
  options: readonly BenchmarkOption[],
): BenchmarkForm {
  const first = brandChoices(options)[0]?.items[0];
  return first === undefined ? defaults : { ...defaults, deviceInfo: first.value };
}

/** What the disabled model field shows: the server and the chosen converted model file. */
export function convertedModelText(deviceInfo: string): string {
  return `GPU server:/${readOption(deviceInfo)?.converted_model_path ?? ''}`;
}

/** The model the main window selects afterwards: the one that was converted. */
export function benchmarkSelection(option: BenchmarkOption): ChangeSelectedModel {
  return {
    path: option.converted_model_path.split('/').slice(2, 5).join('/'),
    task: 'benchmark',
  };
}
