import { describe, expect, it } from 'vitest';
import type { TaskType } from '../../shared/vocabulary';
import type { ModelInfo, SelectedModelInfo } from '../../workspace/selection';
import { type StartDecision, startRule } from './startRules';

const inProgress = 'Please complete your current task before starting a new experiment.';
const failed = 'Your experiment has failed. Please start a new experiment.';

function selected(
  taskType: ModelInfo['task_type'],
  status: string,
  conversions: string[] = [],
): SelectedModelInfo {
  return {
    modelInfo: {
      task_type: taskType,
      status,
      paths: { display_path: 'p/Trained models/m' },
      model_detail: {},
      training_info: {},
    },
    convertInfo: conversions.map((s, i) => ({ status: s, path: `c${i}` })),
  };
}

describe('startRule', () => {
  it.each<[string, TaskType, SelectedModelInfo, StartDecision]>([
    ['train while in progress', 'train', selected('train', 'in_progress'), { action: 'open' }],
    ['retrain after an error', 'retrain', selected('train', 'error'), { action: 'open' }],
    [
      'convert while in progress',
      'convert',
      selected('train', 'in_progress'),
      { action: 'refuse', message: inProgress },
    ],
    [
      'convert a stopped model',
      'convert',
      selected('train', 'stopped'),
      { action: 'refuse', message: failed },
    ],
    [
      'compress a failed training',
      'compress',
      selected('train', 'error'),
      { action: 'refuse', message: failed },
    ],
    [
      'compress a compressed model still in progress',
      'compress',
      selected('compress', 'in_progress'),
      { action: 'open' },
    ],
    ['convert a completed model', 'convert', selected('train', 'completed'), { action: 'open' }],
    [
      'benchmark with only a failed conversion',
      'benchmark',
      selected('train', 'completed', ['error', 'in_progress']),
      { action: 'chooseDevice' },
    ],
    [
      'benchmark with a completed conversion',
      'benchmark',
      selected('train', 'completed', ['error', 'completed']),
      { action: 'open' },
    ],
    [
      'benchmark a model in progress',
      'benchmark',
      selected('train', 'in_progress', ['completed']),
      { action: 'refuse', message: inProgress },
    ],
    ['benchmark with nothing selected', 'benchmark', {}, { action: 'chooseDevice' }],
  ])('%s', (_, task, selection, expected) => {
    expect(startRule(task, selection)).toEqual(expected);
  });
});
