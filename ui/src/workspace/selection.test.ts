import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import { originPath, selectModel } from './selection';
import { at, dir, jsonFile } from './testing/projectTree';
import { run1Input, run1Record, sampleProject } from './testing/sampleProject';
import { TreeReading } from './treeReading';

const reading = new TreeReading();

const ids = (records: { path: string }[] | undefined) => records?.map((record) => record.path);

describe('selectModel of a trained model', () => {
  const selection = selectModel(sampleProject, 'proj/Trained models/run1', reading);

  it('describes the model from its result record', () => {
    expect(selection.modelInfo).toEqual({
      task_type: 'train',
      status: 'completed',
      paths: {
        display_path: 'proj/Trained models/run1',
        origin_path: 'proj/Trained models/run1',
        trained_onnx_path: '/workspace/proj/Trained models/run1/best.onnx',
        trained_pt_path: run1Input,
      },
      model_detail: {
        dataset: 'traffic',
        input_shapes: [{ channel: 3, dimension: [640, 640] }],
        model_type: 'yolox_s',
        task: 'detection',
      },
      training_info: {
        batch_size: 8,
        epochs: 12,
        learning_rate: 0.001,
        optimizer: 'adamw',
        status: 'completed',
      },
      available_options: run1Record.available_options,
      training_result: run1Record.training_result,
    });
    expect(selection.trainInfo).toMatchObject({
      ...run1Record,
      path: 'proj/Trained models/run1',
      name: 'run1',
      created: at(10),
    });
    expect(selection.compressInfo).toBeUndefined();
  });

  it('lists conversions with a result record and their benchmarks, newest first', () => {
    expect(ids(selection.convertInfo)).toEqual([
      'proj/Trained models/run1/Converted/convB',
      'proj/Trained models/run1/Converted/convA',
    ]);
    expect(selection.benchmarkInfo?.map((record) => [record.path, record.status])).toEqual([
      // Records carry their folder's creation time: convB is newer than the model folder.
      ['proj/Trained models/run1/Converted/convB', 'completed'],
      ['proj/Trained models/run1/Converted/convB', 'error'],
      ['proj/Trained models/run1', 'completed'],
    ]);
    expect(selection.benchmarkInfo?.[2]).toMatchObject({ name: 'run1', created: at(10) });
  });
});

describe('selectModel of a compressed model', () => {
  it('takes the source, the sibling compressions and the compressed column', () => {
    const selection = selectModel(sampleProject, 'proj/Compressed models/c1', reading);
    expect(selection.trainInfo).toMatchObject({
      path: 'proj/Trained models/run1',
      created: at(10),
      status: 'completed',
    });
    expect(selection.trainInfo).not.toHaveProperty('name');
    expect(selection.compressInfo?.map((record) => [record.name, record.created])).toEqual([
      ['c1', at(60)],
      ['c2', at(70)],
      ['c3', at(80)],
    ]);
    expect(selection.modelInfo).toMatchObject({
      task_type: 'compress',
      status: 'completed',
      paths: {
        display_path: 'proj/Compressed models/c1',
        origin_path: 'proj/Trained models/run1',
        trained_pt_path: run1Input,
        compressed_pt_path: '/workspace/proj/Compressed models/x/compressed.pt',
        compressed_onnx_path: '/workspace/proj/Compressed models/x/compressed.onnx',
      },
      training_info: { batch_size: 4, epochs: 3, status: 'completed' },
    });
    // The compression's own error details, for the Status row's error log.
    expect(selection.modelInfo?.error_detail).toEqual({
      name: 'E',
      message: 'm',
      data: { error_log: 'log' },
    });
    expect(selection.modelInfo?.paths.trained_onnx_path).toBeUndefined();
    expect(ids(selection.benchmarkInfo)).toEqual(['proj/Compressed models/c1']);
    expect(selection.convertInfo).toBeUndefined();
  });

  it.each([
    { title: 'source of another project with the same names', path: 'proj/Compressed models/c5' },
    { title: 'source folder deleted', path: 'proj/Compressed models/c1', drop: 'run1' },
  ])('$title: no trainInfo and no training status', ({ path, drop }) => {
    const contents = sampleProject.map((entry) =>
      entry.name === 'Trained models' && drop
        ? {
            ...entry,
            content: (entry.content as ContentsEntry[]).filter((model) => model.name !== drop),
          }
        : entry,
    );
    const selection = selectModel(contents, path, reading);
    expect(selection.trainInfo).toBeUndefined();
    expect(selection.modelInfo?.task_type).toBe('compress');
    expect(selection.modelInfo?.training_info).not.toHaveProperty('status', expect.anything());
  });
});

describe('selectModel edge cases', () => {
  const m = 'p/Trained models/m';
  const kind = (...models: ContentsEntry[]) => [dir('p/Trained models', models)];

  it.each([
    {
      title: 'missing kind folder',
      contents: sampleProject,
      path: 'proj/Trainer models/run1',
      expected: {},
    },
    {
      title: 'missing model folder',
      contents: sampleProject,
      path: 'proj/Trained models/nope',
      expected: {},
    },
    {
      title: 'a path too short to name a model',
      contents: sampleProject,
      path: 'proj/Trained models',
      expected: {},
    },
    { title: 'empty contents', contents: [], path: 'proj/Trained models/run1', expected: {} },
    {
      title: 'a folder without result record has experiments only',
      contents: sampleProject,
      path: 'proj/Trained models/run3',
      expected: { benchmarkInfo: [] },
    },
    {
      title: 'a record of another task type has experiments only',
      contents: kind(
        dir(
          m,
          [
            jsonFile(`${m}/metadata.json`, { task_type: 'benchmark', status: 'completed' }),
            jsonFile(`${m}/benchmark.json`, [{ status: 'completed' }]),
          ],
          at(1),
        ),
      ),
      path: `${m}/extra/components`,
      expected: { benchmarkInfo: [{ status: 'completed', path: m, name: 'm', created: at(1) }] },
    },
    {
      title: 'a result file that is not JSON counts as missing',
      contents: kind(dir(m, [jsonFile(`${m}/metadata.json`, '{"task_type": "train"')])),
      path: m,
      expected: { benchmarkInfo: [] },
    },
    {
      title: 'a conversion without result record drops its benchmarks too',
      contents: kind(
        dir(m, [
          dir(`${m}/Converted`, [
            dir(`${m}/Converted/c`, [
              jsonFile(`${m}/Converted/c/benchmark.json`, [{ status: 'completed' }]),
            ]),
          ]),
        ]),
      ),
      path: m,
      expected: { benchmarkInfo: [] },
    },
  ])('$title', ({ contents, path, expected }) => {
    expect(selectModel(contents, path, reading)).toEqual(expected);
  });

  it('lets folder fields win over record fields of the same name', () => {
    const record = { task_type: 'train', name: 'x', path: 'y', created: 'z' };
    const contents = kind(dir(m, [jsonFile(`${m}/metadata.json`, record)], at(3)));
    expect(selectModel(contents, m, reading).trainInfo).toMatchObject({
      name: 'm',
      path: m,
      created: at(3),
    });
  });

  it('reads records that lack nested parts without failing', () => {
    const contents = kind(
      dir(m, [
        jsonFile(`${m}/metadata.json`, { task_type: 'compress', results: 'none', model_info: [1] }),
      ]),
    );
    const selection = selectModel(contents, m, reading);
    expect(selection.trainInfo).toBeUndefined();
    expect(selection.compressInfo).toHaveLength(1);
    expect(selection.modelInfo?.model_detail).toEqual({});
    expect(selection.modelInfo?.paths.origin_path).toBeUndefined();
  });
});

describe('originPath', () => {
  it.each([
    ['/workspace/proj/Trained models/run1/best.pt', 'proj/Trained models/run1'],
    ['/srv/data/a/b', 'data/a'],
    [undefined, undefined],
  ])('%s', (input, expected) => {
    expect(originPath(input)).toBe(expected);
  });
});
