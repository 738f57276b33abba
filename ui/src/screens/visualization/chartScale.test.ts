import { describe, expect, it } from 'vitest';
import { applyValueRule, type LineSeries } from './chartData';
import { drawableSeries, leftOutNote, wholeMillionTicks } from './chartScale';

const series = (id: string, ...ys: number[]): LineSeries => ({
  id,
  data: ys.map((y, index) => ({ x: String(index + 1), y })),
});

describe('values a line chart can hold', () => {
  it('leaves out what does not fit and names it in the note', () => {
    const { series: drawn, leftOut } = drawableSeries([
      series('train_loss', 2.5, 1.2, 0.8),
      series('valid_loss', 2.7, 1e308, -1e300, 0.9),
    ]);
    expect(drawn).toEqual([
      series('train_loss', 2.5, 1.2, 0.8),
      {
        id: 'valid_loss',
        data: [
          { x: '1', y: 2.7 },
          { x: '4', y: 0.9 },
        ],
      },
    ]);
    expect(leftOutNote(leftOut, 'Epoch')).toBe(
      '2 values too large to draw are left out: valid_loss at Epoch 2 (1.0000e+308), valid_loss at Epoch 3 (-1.0000e+300)',
    );
  });

  it.each<[number[], string | null]>([
    [[1e15, -1e15, 0], null],
    [[1e16], '1 value too large to draw is left out: s at Epoch 1 (1.0000e+16)'],
    [
      [2e15, 3e15, 4e15, 5e15],
      '4 values too large to draw are left out: s at Epoch 1 (2.0000e+15), s at Epoch 2 (3.0000e+15), s at Epoch 3 (4.0000e+15) and 1 more',
    ],
  ])('%j notes %j', (ys, note) => {
    expect(leftOutNote(drawableSeries([series('s', ...ys)]).leftOut, 'Epoch')).toBe(note);
  });
});

describe('ticks of an axis in whole millions', () => {
  it.each<[number[], number[]]>([
    // FLOPs of a small model: 1.5 million and below.
    [
      [1_499_999, 1_200_000, 900_000],
      [0, 1e6],
    ],
    [[400_000], [0]],
    [
      [40e6, 12e6],
      [0, 10e6, 20e6, 30e6, 40e6],
    ],
    [[8.7e9], [0, 2e9, 4e9, 6e9, 8e9]],
    [[], [0]],
  ])('%j gives %j', (values, ticks) => {
    expect(wholeMillionTicks(values)).toEqual(ticks);
  });

  it.each([[1_499_999], [3.2e6], [7e6], [123_456_789], [5e12]])(
    'labels below %d never repeat and stay within six',
    (max) => {
      const labels = wholeMillionTicks([max, max / 3]).map((tick) =>
        applyValueRule('millionsWhole', tick),
      );
      expect(new Set(labels).size).toBe(labels.length);
      expect(labels.length).toBeLessThanOrEqual(6);
      for (const label of labels) expect(label).toMatch(/^\d+$/);
    },
  );
});
