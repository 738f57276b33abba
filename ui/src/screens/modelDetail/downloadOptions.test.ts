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
  it('are the completed conversions, below the project folder', () => {
    const conversion = (status: string, file: string) => ({
      path: 'c',
      status,
      converted_model_path: `/ws/p/Trained models/m/Converted/m_orin/${file}`,
    });
    expect(
      convertedOptions([
        conversion('completed', 'model.trt'),
        conversion('error', 'bad.trt'),
        conversion('completed', 'model.xml'),
        { path: 'c', status: 'completed' },
      ]),
    ).toEqual([
      { label: 'model.trt', value: 'p/Trained models/m/Converted/m_orin/model.trt' },
      { label: 'model.xml', value: 'p/Trained models/m/Converted/m_orin/model.xml' },
    ]);
    expect(convertedOptions(undefined)).toEqual([]);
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
