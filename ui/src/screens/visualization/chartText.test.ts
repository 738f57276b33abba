import { describe, expect, it } from 'vitest';
import { barChartSummary, barChartTable, lineChartSummary, lineChartTable } from './chartText';

describe('line chart text', () => {
  it('names what is plotted against what, and the series', () => {
    const series = [
      { id: 'train_loss', data: [{ x: '1', y: 0.5 }] },
      { id: 'valid_loss', data: [{ x: '1', y: 0.6 }] },
    ];
    expect(lineChartSummary('Loss Function', series, 'Epoch', 'Loss')).toBe(
      'Loss Function: Loss by Epoch, 2 series (train_loss, valid_loss).',
    );
    expect(lineChartSummary('Latency', [], 'Ratio', 'Latency')).toBe(
      'Latency: Latency by Ratio, 0 series.',
    );
  });

  it('lays the series side by side by bottom value, with four decimals and gaps left empty', () => {
    const table = lineChartTable(
      [
        {
          id: 'a',
          data: [
            { x: '1', y: 0.5 },
            { x: '2', y: 0.25 },
            { x: '10', y: 1 },
          ],
        },
        // A series that starts later and has a value the first lacks.
        {
          id: 'b',
          data: [
            { x: '2', y: 3 },
            { x: '3', y: -0.123456 },
          ],
        },
      ],
      'Epoch',
    );
    expect(table).toEqual({
      columns: ['Epoch', 'a', 'b'],
      rows: [
        ['1', '0.5000', ''],
        ['2', '0.2500', '3.0000'],
        ['10', '1.0000', ''],
        ['3', '', '-0.1235'],
      ],
    });
  });
});

describe('bar chart text', () => {
  it('counts the bars', () => {
    expect(barChartSummary('Params', [{ id: 'Original', value: 1 }], 'Model', 'Params')).toBe(
      'Params: Params by Model, 1 bar.',
    );
  });

  it.each([
    ['asStored', 12.5, undefined, ['Device', 'Latency'], '12.5'],
    ['millionsWhole', 11_689_512, 'M', ['Device', 'Latency (M)'], '12'],
    ['millionsFourDecimals', 1_823_456, 'M', ['Device', 'Latency (M)'], '1.8235'],
  ] as const)(
    'shows values under the %s rule as the tooltip does',
    (rule, value, unit, columns, shown) => {
      const longLabel = 'a-label-well-over-twenty-characters';
      expect(
        barChartTable([{ id: longLabel, value }], {
          bottomLegend: 'Device',
          leftLegend: 'Latency',
          rule,
          unit,
        }),
      ).toEqual({ columns, rows: [[longLabel, shown]] });
    },
  );
});
