import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import { indexProject, selectedModelIn, visualizeDataIn } from './projectIndex';
import { dir, jsonFile } from './testing/projectTree';
import { sampleProject } from './testing/sampleProject';
import { TreeReading } from './treeReading';

const m = 'p/Trained models/m';
const projectWith = (status: string): ContentsEntry[] => [
  dir('p/Trained models', [
    dir(m, [jsonFile(`${m}/metadata.json`, { task_type: 'train', status })]),
  ]),
];

describe('the selected model as the tree holds it', () => {
  const reading = new TreeReading();

  it('selects nothing before the first fetch, nor what was never chosen', () => {
    expect(selectedModelIn(indexProject(undefined, reading), m)).toEqual({
      path: null,
      selection: {},
    });
    expect(selectedModelIn(indexProject(projectWith('completed'), reading), null).path).toBeNull();
  });

  it('follows the result files of every new tree', () => {
    const status = (tree: ContentsEntry[]) =>
      selectedModelIn(indexProject(tree, reading), m).selection.modelInfo?.status;
    expect(status(projectWith('in_progress'))).toBe('in_progress');
    expect(status(projectWith('completed'))).toBe('completed');
  });

  it('drops a model that left the project, keeps one whose results cannot be read', () => {
    expect(selectedModelIn(indexProject([], reading), m)).toEqual({ path: null, selection: {} });
    const unreadable = [dir('p/Trained models', [dir(m, [])])];
    expect(selectedModelIn(indexProject(unreadable, reading), m).path).toBe(m);
  });

  it('builds the visualization record of a selection', () => {
    expect(visualizeDataIn(indexProject(null, reading), null)).toEqual({
      trainVisualData: null,
      compressVisualData: null,
      benchmarkVisualData: null,
    });
    const data = visualizeDataIn(indexProject(sampleProject, reading), 'proj/Compressed models/c2');
    expect(data.compressVisualData?.map((entry) => entry.method)).toEqual(['PR_GM']); // c3 (PR_L2) failed
    expect(data.benchmarkVisualData).toEqual([
      { methodAndRatio: 'PR_GM_0.5', latency: '9', device: 'Jetson Orin (FP16)' },
    ]);
  });
});
