import { describe, expect, it } from 'vitest';
import type { VisualizeData } from '../../workspace/visualizeData';
import { readView, showRecord, updateRecord } from './visualizationView';

const bars = (values: Record<string, string>) =>
  Object.entries(values).map(([id, value]) => ({ id, value }));

const methodData = (method: string) => ({
  method,
  data: {
    sizeData: bars({ Original: '45.2', '0.5': '22.1' }),
    flopsData: bars({ Original: '8700000000', '0.5': '4100000000' }),
    parameterData: bars({ Original: '11689512', '0.5': '5500000' }),
  },
});

const compressed: VisualizeData = {
  trainVisualData: {
    lossData: [{ id: 'train_loss', data: [{ x: '1', y: 0.9 }] }],
    metricData: [],
  },
  compressVisualData: [methodData('PR_GM'), methodData('PR_L2')],
  benchmarkVisualData: [
    { methodAndRatio: 'PR_GM_0.5', latency: '3.1', device: 'Jetson AGX Orin (FP16)' },
    { methodAndRatio: 'PR_GM_0.3', latency: '4.2', device: 'x86 CPU (FP32)' },
  ],
};

const trained: VisualizeData = {
  trainVisualData: null,
  compressVisualData: null,
  benchmarkVisualData: bars({ 'Jetson AGX Orin': '12.5', 'Intel Xeon W-2233': '40' }),
};

describe('readView', () => {
  it("shows a trained model's benchmarks as bars by device", () => {
    expect(readView(trained)).toEqual({
      train: null,
      compress: [],
      benchmark: {
        kind: 'devices',
        bars: [
          { id: 'Jetson AGX Orin', value: 12.5 },
          { id: 'Intel Xeon W-2233', value: 40 },
        ],
      },
    });
  });

  it("shows a compressed model's benchmarks as latency points", () => {
    const view = readView(compressed);
    expect(view.compress.map((entry) => entry.method)).toEqual(['PR_GM', 'PR_L2']);
    expect(view.benchmark?.kind).toBe('latency');
  });

  it('shows no Benchmark section for an empty list or none', () => {
    expect(readView({ ...trained, benchmarkVisualData: [] }).benchmark).toBeNull();
    expect(readView({ ...trained, benchmarkVisualData: null }).benchmark).toBeNull();
  });

  it('shows no Compress section for an empty list', () => {
    expect(readView({ ...compressed, compressVisualData: [] }).compress).toEqual([]);
  });
});

describe('records arriving', () => {
  it('start the view afresh: first tab, every section open, first drop-down options', () => {
    expect(showRecord(compressed)).toMatchObject({
      tab: 'PR_GM',
      expanded: { train: true, compress: true, benchmark: true },
      methodAndRatio: 'PR_GM_0.5',
      device: 'Jetson AGX Orin (FP16)',
    });
  });

  it('from "Visualize" replace the user\'s choices, from a live update keep them', () => {
    const chosen = {
      ...showRecord(compressed),
      tab: 'PR_L2',
      expanded: { train: false, compress: true, benchmark: false },
      methodAndRatio: 'PR_GM_0.3',
      device: 'x86 CPU (FP32)',
    };
    expect(updateRecord(chosen, compressed)).toMatchObject({
      tab: 'PR_L2',
      expanded: { train: false, compress: true, benchmark: false },
      methodAndRatio: 'PR_GM_0.3',
      device: 'x86 CPU (FP32)',
    });
    expect(showRecord(compressed)).toMatchObject({ tab: 'PR_GM', methodAndRatio: 'PR_GM_0.5' });
  });

  it('in a live update fall back to the first option where a choice is gone', () => {
    const chosen = { ...showRecord(compressed), tab: 'PR_L2', methodAndRatio: 'PR_GM_0.3' };
    const fewer = {
      ...compressed,
      compressVisualData: [methodData('PR_GM')],
      benchmarkVisualData: [
        { methodAndRatio: 'PR_GM_0.5', latency: '3.1', device: 'Jetson AGX Orin (FP16)' },
      ],
    };
    expect(updateRecord(chosen, fewer)).toMatchObject({
      tab: 'PR_GM',
      methodAndRatio: 'PR_GM_0.5',
      device: 'Jetson AGX Orin (FP16)',
    });
  });
});
