import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import type { ResultRecord } from './resultRecords';
import { type FolderRecord, selectModel } from './selection';
import { at, dir, jsonFile } from './testing/projectTree';
import { sampleProject } from './testing/sampleProject';
import { copiedCompressionPath, copiedCompressionProject } from './testing/copiedCompression';
import { buildVisualizeData, orderEpochKeys } from './visualizeData';
import { TreeReading } from './treeReading';

const reading = new TreeReading();

describe('orderEpochKeys', () => {
  it.each([
    {
      keys: ['1', '10', '11', '12', '2', '3', '4', '5', '6', '7', '8', '9'],
      expected: ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12'],
    },
    { keys: ['best', '2', 'last', '1'], expected: ['1', '2', 'best', 'last'] },
    {
      keys: ['1.5', '01', '-1', '0'],
      expected: ['-1', '0', '01', '1.5'],
    },
  ])('$keys', ({ keys, expected }) => {
    expect(orderEpochKeys(keys)).toEqual(expected);
  });
});

describe('trainVisualData', () => {
  const trained = buildVisualizeData(
    sampleProject,
    selectModel(sampleProject, 'proj/Trained models/run1', reading),
    reading,
  );

  it('runs the loss series in numeric epoch order', () => {
    const [train, valid] = trained.trainVisualData?.lossData ?? [];
    expect(train.id).toBe('train_loss');
    expect(valid.id).toBe('valid_loss');
    expect(train.data.map((point) => point.x)).toEqual([
      '1',
      '2',
      '3',
      '4',
      '5',
      '6',
      '7',
      '8',
      '9',
      '10',
      '11',
      '12',
    ]);
    expect(valid.data[1]).toEqual({ x: '2', y: 1.5 });
    expect(trained.trainVisualData?.metricData).toEqual([
      {
        id: 'map50',
        data: [
          { x: '1', y: 0.1 },
          { x: '2', y: 0.4 },
        ],
      },
    ]);
  });

  const withResult = (training_result: unknown) =>
    buildVisualizeData(
      [],
      {
        modelInfo: {
          task_type: 'train',
          paths: { display_path: 'p/k/m' },
          model_detail: {},
          training_info: {},
          training_result: training_result as ResultRecord['training_result'],
        },
      },
      reading,
    ).trainVisualData;

  it.each([
    {
      title: 'no valid losses',
      result: { train_losses: { 1: 1 }, metrics_list: ['a'] },
      expected: null,
    },
    { title: 'no train losses', result: { valid_losses: { 1: 1 } }, expected: null },
    { title: 'no training result', result: undefined, expected: null },
    {
      title: 'metrics named but not recorded give empty series',
      result: { train_losses: {}, valid_losses: {}, metrics_list: ['a', 'b'] },
      expected: {
        lossData: [
          { id: 'train_loss', data: [] },
          { id: 'valid_loss', data: [] },
        ],
        metricData: [
          { id: 'a', data: [] },
          { id: 'b', data: [] },
        ],
      },
    },
    {
      title: 'no metric list gives no metric series',
      result: {
        train_losses: { 1: 2 },
        valid_losses: { 1: 3 },
        train_metrics: { 1: { a: { mean: 1 } } },
      },
      expected: {
        lossData: [
          { id: 'train_loss', data: [{ x: '1', y: 2 }] },
          { id: 'valid_loss', data: [{ x: '1', y: 3 }] },
        ],
        metricData: [],
      },
    },
    {
      title: 'missing means are left out',
      result: {
        train_losses: {},
        valid_losses: {},
        metrics_list: ['a'],
        train_metrics: { 1: { a: { mean: null } }, 2: { a: { mean: 0.5 } }, 3: {} },
      },
      expected: {
        lossData: [
          { id: 'train_loss', data: [] },
          { id: 'valid_loss', data: [] },
        ],
        metricData: [{ id: 'a', data: [{ x: '2', y: 0.5 }] }],
      },
    },
  ])('$title', ({ result, expected }) => {
    expect(withResult(result)).toEqual(expected);
  });

  it.each([
    ['completed', true],
    ['in_progress', true],
    ['error', false],
    ['stopped', false],
  ])('a compression in %s shows its source curves: %s', (status, shown) => {
    const contents = copiedCompressionProject(status);
    const selection = selectModel(contents, copiedCompressionPath, reading);
    const { trainVisualData } = buildVisualizeData(contents, selection, reading);
    expect(trainVisualData !== null).toBe(shown);
  });
});

describe('compressVisualData', () => {
  const record = (
    method: string,
    ratio: number,
    status: string,
    original = true,
  ): FolderRecord => ({
    path: `p/Compressed models/${method}-${ratio}`,
    status,
    compression_info: { method, ratio },
    results: {
      original_model: original ? { size: 40, flops: 1000, number_of_parameters: 10 } : undefined,
      compressed_model: { size: 40 * ratio, flops: 1000 * ratio, number_of_parameters: 10 * ratio },
    },
  });
  const chart = (compressInfo: FolderRecord[]) =>
    buildVisualizeData([], { compressInfo }, reading).compressVisualData;

  it('puts "Original" first, then the ratios in numeric order', () => {
    const [entry] =
      chart([
        record('PR_GM', 0.5, 'completed'),
        record('PR_GM', 0.3, 'in_progress'),
        record('PR_GM', 0.7, 'completed'),
      ]) ?? [];
    expect(entry.method).toBe('PR_GM');
    expect(entry.data.sizeData).toEqual([
      { id: 'Original', value: '40' },
      { id: '0.3', value: '12' },
      { id: '0.5', value: '20' },
      { id: '0.7', value: '28' },
    ]);
    expect(entry.data.flopsData.map((bar) => bar.value)).toEqual(['1000', '300', '500', '700']);
    expect(entry.data.parameterData.map((bar) => bar.value)).toEqual(['10', '3', '5', '7']);
  });

  it.each([
    {
      title: 'error and stopped records add no bars; without a completed one, no "Original"',
      records: [
        record('PR_L2', 0.5, 'error'),
        record('PR_L2', 0.6, 'stopped'),
        record('PR_L2', 0.2, 'in_progress'),
      ],
      expected: [['PR_L2', ['0.2']]],
    },
    {
      title: 'original figures come from the first completed record',
      records: [
        record('FD_TK', 0.5, 'in_progress'),
        record('FD_TK', 0.4, 'completed', false),
        record('FD_TK', 0.3, 'completed'),
      ],
      expected: [['FD_TK', ['0.3', '0.4', '0.5']]],
    },
    {
      title: 'methods in the fixed order, unknown ones first',
      records: [
        record('FD_TK', 0.1, 'completed'),
        record('PR_L2', 0.1, 'completed'),
        record('NEW', 0.1, 'completed'),
        record('PR_GM', 0.1, 'completed'),
        record('FD_SVD', 0.1, 'completed'),
      ],
      expected: [
        ['NEW', ['Original', '0.1']],
        ['PR_GM', ['Original', '0.1']],
        ['PR_L2', ['Original', '0.1']],
        ['FD_SVD', ['Original', '0.1']],
        ['FD_TK', ['Original', '0.1']],
      ],
    },
    { title: 'nothing but failures', records: [record('PR_GM', 0.5, 'error')], expected: [] },
  ])('$title', ({ records, expected }) => {
    expect(
      chart(records)?.map((entry) => [entry.method, entry.data.sizeData.map((bar) => bar.id)]),
    ).toEqual(expected);
  });

  it('leaves out records without compression info or results', () => {
    const broken: FolderRecord[] = [
      { path: 'a', status: 'completed' },
      { path: 'b', status: 'completed', compression_info: { method: 'PR_GM', ratio: 0.5 } },
    ];
    expect(chart(broken)).toEqual([
      { method: 'PR_GM', data: { flopsData: [], sizeData: [], parameterData: [] } },
    ]);
  });
});

describe('benchmarkVisualData', () => {
  it('gives a trained model one bar per completed benchmark', () => {
    const data = buildVisualizeData(
      sampleProject,
      selectModel(sampleProject, 'proj/Trained models/run1', reading),
      reading,
    );
    expect(data.compressVisualData).toBeNull();
    expect(data.benchmarkVisualData).toEqual([
      { id: 'RTX 3090', value: '7.5' },
      { id: 'Jetson Orin', value: '12' },
    ]);
  });

  it('gives a compressed model the latency points of every sibling compression', () => {
    const c = 'proj/Compressed models';
    const contents = sampleProject.map((entry) =>
      entry.name !== 'Compressed models'
        ? entry
        : {
            ...entry,
            content: (entry.content as ContentsEntry[]).map((model) =>
              model.name !== 'c2'
                ? model
                : dir(
                    `${c}/c2`,
                    [
                      ...(model.content as ContentsEntry[]),
                      dir(`${c}/c2/Converted`, [
                        dir(
                          `${c}/c2/Converted/trt`,
                          [
                            jsonFile(`${c}/c2/Converted/trt/metadata.json`, {
                              status: 'completed',
                            }),
                            jsonFile(`${c}/c2/Converted/trt/benchmark.json`, [
                              {
                                status: 'completed',
                                benchmark_task_info: {
                                  display_device_name: 'RTX 3090',
                                  data_type: 'INT8',
                                },
                                benchmark_result: { latency: 3 },
                              },
                              {
                                status: 'in_progress',
                                benchmark_task_info: { display_device_name: 'RTX 3090' },
                              },
                            ]),
                          ],
                          at(99),
                        ),
                      ]),
                    ],
                    model.created ?? undefined,
                  ),
            ),
          },
    );
    const data = buildVisualizeData(contents, selectModel(contents, `${c}/c1`, reading), reading);
    expect(data.benchmarkVisualData).toEqual([
      { methodAndRatio: 'PR_GM_0.5', latency: '9', device: 'Jetson Orin (FP16)' },
      { methodAndRatio: 'PR_GM_0.3', latency: '3', device: 'RTX 3090 (INT8)' },
    ]);
    expect(data.compressVisualData?.map((entry) => entry.method)).toEqual(['PR_GM']);
  });

  it.each([
    { title: 'nothing selected', contents: sampleProject, path: undefined },
    { title: 'empty contents', contents: [], path: 'proj/Trained models/run1' },
  ])('$title: no benchmark data', ({ contents, path }) => {
    const selection = path === undefined ? {} : selectModel(sampleProject, path, reading);
    expect(buildVisualizeData(contents, selection, reading).benchmarkVisualData).toBeNull();
  });
});
