import { describe, expect, it } from 'vitest';
import { toResultRecord } from '../../workspace/resultRecords';
import type { FolderRecord } from '../../workspace/selection';
import { getExampleCodeData, readTaskPreset } from '../taskTable';
import {
  applyBenchmarkOptions,
  benchmarkFormDefaults,
  benchmarkSelection,
  brandChoices,
  convertedModelText,
  optionLabel,
  readOption,
} from './form';
import { type BenchmarkOption, benchmarkOptions } from './preset';

/** A conversion folder's record as the selection holds it (newest first is the caller's). */
function conversion(
  name: string,
  status: string,
  info: Record<string, string | null>,
  created: string,
): FolderRecord {
  const record = toResultRecord({
    task_type: 'convert',
    status,
    converted_model_path: `/ws/proj/Trained models/m1/Converted/${name}/model.trt`,
    convert_task_info: info,
  });
  return { ...record, created, name, path: `proj/Trained models/m1/Converted/${name}` };
}

const orin = {
  device_name: 'orin',
  display_device_name: 'Orin',
  software_version: '6.0',
  display_software_version: '6.0',
  display_brand_name: 'NVIDIA',
  display_framework: 'TensorRT',
  data_type: 'FP16',
};
const xeon = {
  device_name: 'xeon',
  display_device_name: 'Xeon',
  software_version: null,
  display_software_version: '',
  display_brand_name: 'Intel',
  display_framework: 'OpenVINO',
  data_type: 'FP32',
};

const newestFirst = [
  conversion('orin-new', 'completed', orin, '2025-01-05T00:00:00Z'),
  conversion('xeon', 'completed', xeon, '2025-01-04T00:00:00Z'),
  conversion('orin-int8', 'in_progress', { ...orin, data_type: 'INT8' }, '2025-01-03T00:00:00Z'),
  conversion('nano', 'error', { ...orin, device_name: 'nano' }, '2025-01-02T00:00:00Z'),
  conversion('orin-old', 'completed', orin, '2025-01-01T00:00:00Z'),
  conversion(
    'a100',
    'completed',
    {
      ...orin,
      device_name: 'a100',
      display_device_name: 'A100',
      software_version: '8.6.1',
      display_software_version: 'TRT 8.6.1',
    },
    '2024-12-31T00:00:00Z',
  ),
];

describe('benchmark options', () => {
  const options = benchmarkOptions(newestFirst);

  it('are the completed conversions, the newest of each device, version and data type', () => {
    expect(options).toEqual([
      {
        device_name: 'orin',
        display_device_name: 'Orin',
        software_version: '6.0',
        display_software_version: '6.0',
        converted_model_path: '/ws/proj/Trained models/m1/Converted/orin-new/model.trt',
        display_brand_name: 'NVIDIA',
        data_type: 'FP16',
      },
      {
        device_name: 'xeon',
        display_device_name: 'Xeon',
        software_version: undefined,
        display_software_version: '',
        converted_model_path: '/ws/proj/Trained models/m1/Converted/xeon/model.trt',
        display_brand_name: 'Intel',
        data_type: 'FP32',
      },
      expect.objectContaining({ device_name: 'a100' }),
    ]);
  });

  it('are none without a completed conversion', () => {
    expect(benchmarkOptions(undefined)).toEqual([]);
    expect(benchmarkOptions(newestFirst.slice(2, 4))).toEqual([]);
  });

  it('travel in the preset the main window builds from the selection', async () => {
    const preset = await getExampleCodeData('benchmark', {
      modelInfo: undefined,
      convertInfo: newestFirst,
      connection: null,
      convertPresetData: null,
      selectedCompressInfo: null,
    });
    expect(readTaskPreset('benchmark', JSON.parse(JSON.stringify(preset)) as never)).toEqual({
      task: 'benchmark',
      benchmarkOptions: JSON.parse(JSON.stringify(options)) as unknown,
    });
  });

  it('form one drop-down per brand in order of first occurrence, the first item chosen', () => {
    expect(brandChoices(options)).toEqual([
      {
        brand: 'NVIDIA',
        items: [
          expect.objectContaining({ label: 'Orin 6.0 (FP16)' }),
          expect.objectContaining({ label: 'A100 TRT 8.6.1 (FP16)' }),
        ],
      },
      { brand: 'Intel', items: [expect.objectContaining({ label: 'Xeon (FP32)' })] },
    ]);
    const form = applyBenchmarkOptions(benchmarkFormDefaults(null), options);
    expect(readOption(form.deviceInfo)).toEqual(
      Object.fromEntries(Object.entries(options[0]).filter(([, v]) => v !== undefined)),
    );
    expect(form.deviceInfo).toBe(
      '{"device_name":"orin","display_device_name":"Orin","software_version":"6.0","display_software_version":"6.0","converted_model_path":"/ws/proj/Trained models/m1/Converted/orin-new/model.trt","display_brand_name":"NVIDIA","data_type":"FP16"}',
    );
    expect(convertedModelText(form.deviceInfo)).toBe(
      'GPU server://ws/proj/Trained models/m1/Converted/orin-new/model.trt',
    );
    expect(convertedModelText('')).toBe('GPU server:/');
  });

  it('are labelled without a software version when it is missing or empty', () => {
    const option: BenchmarkOption = {
      device_name: 'xeon',
      display_device_name: 'Xeon',
      converted_model_path: '/x',
      data_type: 'FP32',
    };
    expect(optionLabel(option)).toBe('Xeon (FP32)');
    expect(optionLabel({ ...option, display_software_version: '' })).toBe('Xeon (FP32)');
    expect(optionLabel({ ...option, display_software_version: '6.0' })).toBe('Xeon 6.0 (FP32)');
  });

  it('select the model that was converted', () => {
    expect(
      benchmarkSelection({
        device_name: 'orin',
        converted_model_path: '/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/x/model.trt',
      }),
    ).toEqual({ path: 'proj/Compressed models/m1_PR_GM_0.5', task: 'benchmark' });
  });
});
