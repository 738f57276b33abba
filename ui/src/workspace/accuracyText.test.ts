import { describe, expect, it } from 'vitest';
import { accuracyText } from './accuracyText';
import type { TrainingResult } from './resultRecords';

const metrics = {
  3: { map50: { mean: 0.8123 } },
  4: { map50: { mean: null } },
  5: { other: { mean: 1 } },
};
const base: TrainingResult = { best_epoch: 3, primary_metric: 'map50', valid_metrics: metrics };

describe('accuracyText', () => {
  it.each([
    { title: 'the best epoch as a percentage', result: base, expected: '81.23%' },
    { title: 'a text epoch key', result: { ...base, best_epoch: '3' }, expected: '81.23%' },
    {
      title: 'two decimals always',
      result: { ...base, valid_metrics: { 3: { map50: { mean: 0.5 } } } },
      expected: '50.00%',
    },
    {
      title: 'rounded',
      result: { ...base, valid_metrics: { 3: { map50: { mean: 0.99996 } } } },
      expected: '100.00%',
    },
    {
      title: 'a mean of zero',
      result: { ...base, valid_metrics: { 3: { map50: { mean: 0 } } } },
      expected: '0.00%',
    },
    { title: 'no training result', result: undefined, expected: 'N/A' },
    { title: 'best epoch 0 counts as absent', result: { ...base, best_epoch: 0 }, expected: 'N/A' },
    {
      title: 'text best epoch "0" is a real key',
      result: { ...base, best_epoch: '0', valid_metrics: { 0: { map50: { mean: 0.1 } } } },
      expected: '10.00%',
    },
    { title: 'no best epoch', result: { ...base, best_epoch: undefined }, expected: 'N/A' },
    { title: 'empty primary metric', result: { ...base, primary_metric: '' }, expected: 'N/A' },
    { title: 'empty valid metrics', result: { ...base, valid_metrics: {} }, expected: 'N/A' },
    {
      title: 'valid metrics lack the best epoch',
      result: { ...base, best_epoch: 9 },
      expected: 'N/A',
    },
    {
      title: 'the epoch lacks the primary metric',
      result: { ...base, best_epoch: 5 },
      expected: 'N/A',
    },
    { title: 'a null mean', result: { ...base, best_epoch: 4 }, expected: 'N/A' },
  ])('$title', ({ result, expected }) => {
    expect(accuracyText(result)).toBe(expected);
  });
});
