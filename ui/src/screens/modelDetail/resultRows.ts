// The texts of the conversion and benchmark tables of the Experiments panel.

import type { BenchmarkEntry, FolderRecord } from '../../workspace/selection';

const notAvailable = 'N/A';

/** The device's name, a space, then its software version or nothing. */
function deviceText(name: string | undefined, version: string | undefined): string {
  return `${name ?? ''} ${version ?? ''}`;
}

export interface ConversionTexts {
  framework: string;
  targetDevice: string;
  dataType: string;
}

export function conversionTexts(record: FolderRecord): ConversionTexts {
  const info = record.convert_task_info;
  return {
    framework: info?.display_framework ?? '',
    targetDevice: deviceText(info?.display_device_name, info?.display_software_version),
    dataType: info?.data_type ?? '',
  };
}

export interface BenchmarkTexts extends ConversionTexts {
  latency: string;
}

export function benchmarkTexts(entry: BenchmarkEntry): BenchmarkTexts {
  const info = entry.benchmark_task_info;
  const latency = entry.benchmark_result?.latency;
  return {
    latency: latency === undefined || latency === 0 ? notAvailable : `${latency} ms`,
    framework: info?.display_framework ?? notAvailable,
    targetDevice: deviceText(info?.display_device_name, info?.display_software_version),
    dataType: info?.data_type ?? '',
  };
}
