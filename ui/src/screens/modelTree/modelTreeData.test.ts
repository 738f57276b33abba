import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { at, dir, jsonFile } from '../../workspace/testing/projectTree';
import { automaticSelection, buildModelTree } from './modelTreeData';
import { TreeReading } from '../../workspace/treeReading';

const reading = new TreeReading();

const marker = jsonFile('p/metadata.json', { isProjectFolder: true });

function model(
  group: string,
  name: string,
  created: string | undefined,
  extra: ContentsEntry[] = [],
  status = 'completed',
): ContentsEntry {
  const path = `p/${group}/${name}`;
  return dir(
    path,
    [jsonFile(`${path}/metadata.json`, { task_type: 'train', status }), ...extra],
    created,
  );
}

function conversion(
  modelPath: string,
  name: string,
  created: string,
  status: string,
  benchmark?: string,
) {
  const path = `${modelPath}/Converted/${name}`;
  return dir(
    path,
    [
      jsonFile(`${path}/metadata.json`, { status }),
      ...(benchmark ? [jsonFile(`${path}/benchmark.json`, [{ status: benchmark }], created)] : []),
    ],
    created,
  );
}

describe('buildModelTree', () => {
  it('puts the keyless kinds first in listing order, then trained, then compressed models', () => {
    const contents = [
      dir('p/Compressed models', []),
      marker,
      dir('p/Converted', []),
      dir('p/Trained models', []),
      dir('p/Unrelated', []),
      dir('p/Trainer models', []),
    ];
    expect(buildModelTree(contents, reading).map((group) => group.name)).toEqual([
      'Converted',
      'Trainer models',
      'Trained models',
      'Compressed models',
    ]);
  });

  it('orders models newest first, undated ones last in listing order', () => {
    const contents = [
      dir('p/Trained models', [
        model('Trained models', 'undated-a', undefined),
        model('Trained models', 'old', at(1)),
        model('Trained models', 'undated-b', undefined),
        model('Trained models', 'new', at(5)),
      ]),
    ];
    expect(buildModelTree(contents, reading)[0].children.map((node) => node.name)).toEqual([
      'new',
      'old',
      'undated-a',
      'undated-b',
    ]);
  });

  it.each([
    {
      case: 'no conversion or benchmark',
      extra: [],
      status: 'in_progress',
      want: { status: 'in_progress', convertStatus: null, benchmarkStatus: null },
    },
    {
      case: 'the latest conversion wins over an older failed one',
      extra: [
        dir('p/Trained models/m/Converted', [
          conversion('p/Trained models/m', 'old', at(1), 'error'),
          conversion('p/Trained models/m', 'new', at(2), 'completed', 'stopped'),
        ]),
      ],
      status: 'completed',
      want: { status: 'completed', convertStatus: 'completed', benchmarkStatus: 'stopped' },
    },
  ])('marks a model with $case', ({ extra, status, want }) => {
    const contents = [
      dir('p/Trained models', [model('Trained models', 'm', at(0), extra, status)]),
    ];
    const [node] = buildModelTree(contents, reading)[0].children;
    expect(node).toMatchObject({ path: 'p/Trained models/m', type: 'model', ...want });
  });

  it('gives a folder without a result file no status', () => {
    const contents = [dir('p/Trained models', [dir('p/Trained models/fresh', [], at(0))])];
    expect(buildModelTree(contents, reading)[0].children[0]).not.toHaveProperty('status');
  });
});

describe('automaticSelection', () => {
  const trained = dir('p/Trained models', [
    model('Trained models', 'listed-first', at(1)),
    model('Trained models', 'newer', at(9)),
  ]);
  const trainer = dir('p/Trainer models', [model('Trainer models', 'other', at(1))]);
  const compressed = dir('p/Compressed models', [model('Compressed models', 'c', at(1))]);

  it.each([
    {
      case: 'the first trained model as listed',
      contents: [trainer, trained],
      want: 'p/Trained models/listed-first',
    },
    {
      case: 'the second kind when no model is trained',
      contents: [dir('p/Trained models', []), trainer],
      want: 'p/Trainer models/other',
    },
    {
      case: 'nothing for compressed models only',
      contents: [dir('p/Trained models', []), compressed],
      want: undefined,
    },
    { case: 'nothing before the first listing', contents: null, want: undefined },
  ])('picks $case', ({ contents, want }) => {
    expect(automaticSelection(contents)).toBe(want);
  });
});
