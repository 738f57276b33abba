import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import {
  allChecked,
  byteText,
  convertedOptions,
  downloadFileName,
  modelFileOption,
  toggleAll,
} from './downloadOptions';

const file = (name: string, type = 'file'): ContentsEntry => ({
  name,
  path: `p/Trained models/m/${name}`,
  type,
});

describe('the model option', () => {
  it('is the first file whose last dot-separated part is "onnx"', () => {
    expect(
      modelFileOption([
        file('onnx', 'directory'),
        file('x.onnx.txt'),
        file('best.onnx'),
        file('b.onnx'),
      ]),
    ).toEqual({ label: 'best.onnx', value: 'p/Trained models/m/best.onnx' });
  });

  it('is missing without such a file', () => {
    expect(modelFileOption([file('best_fx.pt'), file('metadata.json'), file('ONNX')])).toBeNull();
  });
});

describe('the converted options', () => {
  const conversion = (
    status: string,
    file: string,
    device = 'Jetson AGX Orin',
    dataType = 'FP16',
    folder = 'm_orin',
  ) => ({
    path: `p/Trained models/m/Converted/${folder}`,
    status,
    converted_model_path: `/ws/p/Trained models/m/Converted/${folder}/${file}`,
    convert_task_info: {
      display_device_name: device,
      display_software_version: '8.6',
      data_type: dataType,
    },
  });

  it('are the completed conversions, below the project folder, with device and data type', () => {
    expect(
      convertedOptions([
        conversion('completed', 'model.trt'),
        conversion('error', 'bad.trt'),
        conversion('completed', 'model.xml', 'Intel CPU', 'INT8', 'm_cpu'),
        { path: 'c', status: 'completed' },
      ]),
    ).toEqual([
      {
        label: 'model.trt · Jetson AGX Orin 8.6 · FP16',
        value: 'p/Trained models/m/Converted/m_orin/model.trt',
      },
      {
        label: 'model.xml · Intel CPU 8.6 · INT8',
        value: 'p/Trained models/m/Converted/m_cpu/model.xml',
      },
    ]);
    expect(convertedOptions(undefined)).toEqual([]);
  });

  it('tell two files of one name apart by data type, and alike ones by their folder', () => {
    const labels = (records: ReturnType<typeof conversion>[]) =>
      convertedOptions(records).map((option) => option.label);
    expect(
      labels([
        conversion('completed', 'model.trt'),
        conversion('completed', 'model.trt', undefined, 'INT8', 'b'),
      ]),
    ).toEqual(['model.trt · Jetson AGX Orin 8.6 · FP16', 'model.trt · Jetson AGX Orin 8.6 · INT8']);
    expect(
      labels([
        conversion('completed', 'model.trt', undefined, undefined, 'a'),
        conversion('completed', 'model.trt', undefined, undefined, 'b'),
      ]),
    ).toEqual([
      'model.trt · Jetson AGX Orin 8.6 · FP16 (a)',
      'model.trt · Jetson AGX Orin 8.6 · FP16 (b)',
    ]);
  });

  it('name only the file when the record names no device or data type', () => {
    expect(
      convertedOptions([
        { path: 'c', status: 'completed', converted_model_path: '/ws/p/x/model.trt' },
      ]),
    ).toEqual([{ label: 'model.trt', value: 'p/x/model.trt' }]);
  });
});

describe('"All"', () => {
  const offered = [
    { label: 'a', value: 'x/a' },
    { label: 'b', value: 'x/b' },
  ];
  it.each<[string[], boolean, string[]]>([
    [[], false, ['x/a', 'x/b']],
    [['x/a'], false, ['x/a', 'x/b']],
    [['x/a', 'x/b'], true, []],
  ])('with %j checked', (checked, all, after) => {
    expect(allChecked(offered, new Set(checked))).toBe(all);
    expect([...toggleAll(offered, new Set(checked))]).toEqual(after);
  });

  it('is not filled when nothing is offered', () => {
    expect(allChecked([], new Set())).toBe(false);
  });
});

describe('downloads', () => {
  it('are named after the last segment of the path', () => {
    expect(downloadFileName('p/Trained models/m/Converted/c/model.trt')).toBe('model.trt');
  });

  it.each<[number, string]>([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [5 * 1024 * 1024 + 300_000, '5.3 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(byteText(bytes)).toBe(text);
  });
});
