import { describe, expect, it } from 'vitest';
import {
  applyValueRule,
  barBottomTicks,
  barTooltipLines,
  chartColour,
  cutLabel,
  deviceOptions,
  type LatencyPoint,
  latencyByDevice,
  latencyByRatio,
  lineTooltipText,
  lineValueRange,
  methodAndRatioOptions,
  nearestIndex,
  readBars,
  readCompressCharts,
  readLatencyPoints,
  readSeries,
  shownOption,
} from './chartData';

const point = (methodAndRatio: string, device: string, latency: number): LatencyPoint => ({
  methodAndRatio,
  device,
  latency,
});

// Two methods at two ratios on three devices, in the order the main window lists them.
const points = [
  point('PR_GM_0.3', 'Jetson AGX Orin (FP16)', 4.2),
  point('PR_GM_0.3', 'x86 CPU (FP32)', 31.5),
  point('PR_GM_0.5', 'Jetson AGX Orin (FP16)', 3.1),
  point('PR_GM_0.5', 'x86 CPU (FP32)', 22.4),
  point('PR_GM_0.5', 'A100 (FP16)', 22.4),
  point('PR_L2_0.5', 'A100 (FP16)', 0.9),
];

describe('chart colours', () => {
  it('gives seven neighbouring series colours of their own, then starts again, also below zero', () => {
    const first = Array.from({ length: 7 }, (_, index) => chartColour(index));
    expect(new Set(first).size).toBe(7);
    for (const colour of first) expect(colour).toMatch(/^#[0-9A-F]{6}$/);
    for (const index of [0, 3, 6, 7, 13, 20]) {
      expect(chartColour(index + 7)).toBe(chartColour(index));
    }
    expect(chartColour(-1)).toBe(chartColour(6));
  });
});

describe('value rules', () => {
  it.each([
    ['asStored', 12.34, '12.34'],
    ['asStored', 2_500_000, '2500000'],
    ['millionsWhole', 8_700_000_000, '8700'],
    ['millionsWhole', 1_499_999, '1'],
    ['millionsWhole', 1_500_000, '2'],
    ['millionsFourDecimals', 2_500_000, '2.5000'],
    ['millionsFourDecimals', 11_689_512, '11.6895'],
    ['millionsFourDecimals', 0, '0.0000'],
  ] as const)('%s of %d is %s', (rule, value, shown) => {
    expect(applyValueRule(rule, value)).toBe(shown);
  });
});

describe('bar tooltips', () => {
  const parameters = {
    bottomLegend: 'Ratio',
    leftLegend: 'Number of parameters (M)',
    rule: 'millionsFourDecimals' as const,
  };

  it('reads the value after the rule as a number: 2,500,000 parameters show 2.5', () => {
    expect(barTooltipLines({ id: '0.5', value: 2_500_000 }, parameters)).toEqual([
      'Ratio: 0.5',
      'Number of parameters (M): 2.5',
    ]);
  });

  it('names the original bar "Original" alone', () => {
    expect(barTooltipLines({ id: 'Original', value: 11_689_512 }, parameters)).toEqual([
      'Original',
      'Number of parameters (M): 11.6895',
    ]);
  });

  it('adds the chart unit when it has one', () => {
    const latency = {
      bottomLegend: 'Device',
      leftLegend: 'Latency (ms)',
      rule: 'asStored' as const,
    };
    expect(barTooltipLines({ id: 'A100 (FP16)', value: 0.9 }, { ...latency, unit: 'ms' })).toEqual([
      'Device: A100 (FP16)',
      'Latency (ms): 0.9 ms',
    ]);
    expect(barTooltipLines({ id: 'A100', value: 12 }, latency)[1]).toBe('Latency (ms): 12');
  });

  it('rounds FLOPs to whole millions', () => {
    const flops = {
      bottomLegend: 'Ratio',
      leftLegend: 'FLOPs (M)',
      rule: 'millionsWhole' as const,
    };
    expect(barTooltipLines({ id: '0.3', value: 5_812_345_678 }, flops)[1]).toBe('FLOPs (M): 5812');
  });
});

describe('line tooltip', () => {
  it('shows the bottom legend, the x value and the y value with four decimals', () => {
    expect(lineTooltipText('Epoch', { x: '12', y: 0.5 })).toBe('Epoch 12 : 0.5000');
    expect(lineTooltipText('Method & Ratio', { x: 'PR_GM_0.5', y: 3.14159 })).toBe(
      'Method & Ratio PR_GM_0.5 : 3.1416',
    );
  });

  it('takes the horizontally nearest point, the first of equally near ones', () => {
    expect(nearestIndex([0, 50, 100, 150], 74)).toBe(1);
    expect(nearestIndex([0, 50, 100, 150], 76)).toBe(2);
    expect(nearestIndex([0, 50, 100, 150], 75)).toBe(1);
    expect(nearestIndex([0, 50, 100], -30)).toBe(0);
    expect(nearestIndex([0, 50, 100], 400)).toBe(2);
    expect(nearestIndex([], 10)).toBeUndefined();
  });
});

describe('latency views of a compressed model', () => {
  it('offers each method and ratio, and each device, once in order of first appearance', () => {
    expect(methodAndRatioOptions(points)).toEqual(['PR_GM_0.3', 'PR_GM_0.5', 'PR_L2_0.5']);
    expect(deviceOptions(points)).toEqual([
      'Jetson AGX Orin (FP16)',
      'x86 CPU (FP32)',
      'A100 (FP16)',
    ]);
    expect(methodAndRatioOptions([])).toEqual([]);
  });

  it("draws the chosen ratio's devices only, highest latency first, ties as listed", () => {
    expect(latencyByDevice(points, 'PR_GM_0.5')).toEqual([
      { id: 'x86 CPU (FP32)', value: 22.4 },
      { id: 'A100 (FP16)', value: 22.4 },
      { id: 'Jetson AGX Orin (FP16)', value: 3.1 },
    ]);
    expect(latencyByDevice(points, 'PR_L2_0.5')).toEqual([{ id: 'A100 (FP16)', value: 0.9 }]);
    expect(latencyByDevice(points, 'FD_TK_0.2')).toEqual([]);
  });

  it('draws one series named after the chosen device, in list order', () => {
    expect(latencyByRatio(points, 'A100 (FP16)')).toEqual({
      id: 'A100 (FP16)',
      data: [
        { x: 'PR_GM_0.5', y: 22.4 },
        { x: 'PR_L2_0.5', y: 0.9 },
      ],
    });
  });

  it('shows the first option for a value that is not one', () => {
    const options = ['PR_GM_0.3', 'PR_GM_0.5'];
    expect(shownOption(options, 'PR_GM_0.5')).toBe('PR_GM_0.5');
    expect(shownOption(options, 'FD_SVD_0.4')).toBe('PR_GM_0.3');
    expect(shownOption(options, null)).toBe('PR_GM_0.3');
    expect(shownOption([], 'PR_GM_0.5')).toBeNull();
  });
});

describe('value range of a line chart', () => {
  const line = (...ys: number[]) => ({ id: 'a', data: ys.map((y, i) => ({ x: String(i), y })) });
  it('follows the data', () => {
    expect(lineValueRange([line(1, 2), line(3)])).toEqual({ min: 'auto', max: 'auto' });
    expect(lineValueRange([])).toEqual({ min: 'auto', max: 'auto' });
  });
  it('puts a band around a single value', () => {
    expect(lineValueRange([line(32)])).toEqual({ min: 28.8, max: 35.2 });
    expect(lineValueRange([line(0, 0)])).toEqual({ min: -1, max: 1 });
  });
});

describe('bottom labels of bar charts', () => {
  it('cut labels to 20 characters in the middle, keeping what tells them apart', () => {
    expect(cutLabel('Jetson AGX Orin (FP16)')).toBe('Jetson A…Orin (FP16)');
    expect(cutLabel('Jetson AGX Orin (INT8)')).toBe('Jetson A…Orin (INT8)');
    expect(cutLabel('A100 (FP16)')).toBe('A100 (FP16)');
  });

  it('turn by 25 degrees with 5-pixel ticks past 15 bars, unless the chart turns them', () => {
    expect(barBottomTicks(15, undefined)).toEqual({ tickRotation: 0, tickSize: 0 });
    expect(barBottomTicks(16, undefined)).toEqual({ tickRotation: 25, tickSize: 5 });
    expect(barBottomTicks(3, 20)).toEqual({ tickRotation: 20, tickSize: 0 });
    expect(barBottomTicks(30, 20)).toEqual({ tickRotation: 20, tickSize: 0 });
  });
});

describe('reading what another window sent', () => {
  it('reads values sent as decimal text as numbers, and leaves out what is not a number', () => {
    expect(
      readBars([
        { id: 'Original', value: '45.2' },
        { id: '0.5', value: '22' },
        { id: '0.7', value: 'n/a' },
        { id: 7, value: '1' },
        'bar',
      ]),
    ).toEqual([
      { id: 'Original', value: 45.2 },
      { id: '0.5', value: 22 },
    ]);
    expect(readBars(null)).toEqual([]);
  });

  it('keeps series and points in the order sent', () => {
    expect(
      readSeries([
        { id: 'train_loss', data: [{ x: '2', y: 0.5 }, { x: '1', y: 0.9 }, { x: '3' }] },
        { id: 'valid_loss' },
        { data: [] },
      ]),
    ).toEqual([
      {
        id: 'train_loss',
        data: [
          { x: '2', y: 0.5 },
          { x: '1', y: 0.9 },
        ],
      },
      { id: 'valid_loss', data: [] },
    ]);
  });

  it('reads latency points and compression charts', () => {
    expect(
      readLatencyPoints([
        { methodAndRatio: 'PR_GM_0.5', latency: '3.1', device: 'A100 (FP16)' },
        { methodAndRatio: 'PR_GM_0.5', latency: '', device: 'A100 (FP16)' },
      ]),
    ).toEqual([{ methodAndRatio: 'PR_GM_0.5', latency: 3.1, device: 'A100 (FP16)' }]);
    expect(
      readCompressCharts([
        { method: 'PR_GM', data: { sizeData: [{ id: '0.5', value: '20' }] } },
        { method: 'PR_L2' },
      ]),
    ).toEqual([
      { method: 'PR_GM', sizeData: [{ id: '0.5', value: 20 }], flopsData: [], parameterData: [] },
    ]);
  });
});
