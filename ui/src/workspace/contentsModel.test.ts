import { beforeEach, describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import { getVisualizeData, useContentsStore } from './contentsModel';
import { dir, jsonFile } from './testing/projectTree';
import { sampleProject } from './testing/sampleProject';

const store = () => useContentsStore.getState();
const m = 'p/Trained models/m';
const projectWith = (status: string): ContentsEntry[] => [
  dir('p/Trained models', [
    dir(m, [jsonFile(`${m}/metadata.json`, { task_type: 'train', status })]),
  ]),
];

beforeEach(() => {
  useContentsStore.setState(useContentsStore.getInitialState(), true);
});

describe('contents store', () => {
  it('starts empty', () => {
    expect(store()).toMatchObject({
      contents: null,
      isInterval: false,
      selectedModelInfo: {},
      refreshCb: null,
    });
  });

  it('runs the pending action once, after the new contents are in place', () => {
    const seen: (ContentsEntry[] | null)[] = [];
    store().setRefreshCallback(() => seen.push(store().contents));
    store().setContents(sampleProject);
    store().setContents([]);
    expect(seen).toEqual([sampleProject]);
    expect(store().refreshCb).toBeNull();
  });

  it('keeps an action stored by the action it runs', () => {
    const second = () => {};
    store().setRefreshCallback(() => store().setRefreshCallback(second));
    store().setContents([]);
    expect(store().refreshCb).toBe(second);
  });

  it('selects nothing before the first fetch', () => {
    store().setSelectedModelInfo('proj/Trained models/run1');
    expect(store().selectedModelInfo).toEqual({});
  });

  it('rebuilds the selection from the contents it holds', () => {
    store().setContents(projectWith('in_progress'));
    store().setSelectedModelInfo(m);
    expect(store().selectedModelInfo.modelInfo?.status).toBe('in_progress');
    store().setContents(projectWith('completed'));
    store().setSelectedModelInfo(m);
    expect(store().selectedModelInfo.modelInfo?.status).toBe('completed');
    store().setContents([]);
    store().setSelectedModelInfo(m);
    expect(store().selectedModelInfo).toEqual({});
  });

  it('resets the selection and switches polling', () => {
    store().setContents(sampleProject);
    store().setSelectedModelInfo('proj/Trained models/run1');
    store().resetSelectedModelInfo();
    store().setIsInterval(true);
    expect(store()).toMatchObject({ selectedModelInfo: {}, isInterval: true });
  });

  it('builds the visualization record of the current selection', () => {
    expect(getVisualizeData()).toEqual({
      trainVisualData: null,
      compressVisualData: null,
      benchmarkVisualData: null,
    });
    store().setContents(sampleProject);
    store().setSelectedModelInfo('proj/Compressed models/c2');
    const data = getVisualizeData();
    expect(data.compressVisualData?.map((entry) => entry.method)).toEqual(['PR_GM']); // c3 (PR_L2) failed
    expect(data.benchmarkVisualData).toEqual([
      { methodAndRatio: 'PR_GM_0.5', latency: '9', device: 'Jetson Orin (FP16)' },
    ]);
  });
});
