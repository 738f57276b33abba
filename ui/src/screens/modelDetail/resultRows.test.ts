import { describe, expect, it } from 'vitest';
import type { BenchmarkEntry, FolderRecord } from '../../workspace/selection';
import { benchmarkTexts, conversionTexts } from './resultRows';

describe('conversion rows', () => {
  it('name the framework, the device with its version, and the data type', () => {
    const record: FolderRecord = {
      path: 'p/Trained models/m/Converted/c',
      convert_task_info: {
        display_framework: 'TensorRT',
        display_device_name: 'Jetson AGX Orin',
        display_software_version: 'JetPack 6.0',
        data_type: 'FP16',
      },
    };
    expect(conversionTexts(record)).toEqual({
      framework: 'TensorRT',
      targetDevice: 'Jetson AGX Orin JetPack 6.0',
      dataType: 'FP16',
    });
    expect(conversionTexts({ path: 'x' })).toEqual({
      framework: '',
      targetDevice: ' ',
      dataType: '',
    });
  });
});

describe('benchmark rows', () => {
  it.each<[Partial<BenchmarkEntry>, Record<string, string>]>([
    [
      {
        benchmark_result: { latency: 9.925 },
        benchmark_task_info: {
          display_framework: 'TensorRT',
          display_device_name: 'A100',
          display_software_version: 'TensorRT 8.6.1',
          data_type: 'FP16',
        },
      },
      {
        latency: '9.925 ms',
        framework: 'TensorRT',
        targetDevice: 'A100 TensorRT 8.6.1',
        dataType: 'FP16',
      },
    ],
    [
      { benchmark_result: { latency: 0 }, benchmark_task_info: { display_device_name: 'x86 CPU' } },
      { latency: 'N/A', framework: 'N/A', targetDevice: 'x86 CPU ', dataType: '' },
    ],
    [{}, { latency: 'N/A', framework: 'N/A', targetDevice: ' ', dataType: '' }],
  ])('%j', (entry, texts) => {
    expect(benchmarkTexts({ path: 'p', ...entry })).toEqual(texts);
  });
});
