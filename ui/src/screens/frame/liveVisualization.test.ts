import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { indexProject } from '../../workspace/projectIndex';
import { selectModel } from '../../workspace/selection';
import { dir, jsonFile } from '../../workspace/testing/projectTree';
import { buildVisualizeData } from '../../workspace/visualizeData';
import { isRunning, planLiveUpdate, type ShownModel, shownModel } from './liveVisualization';
import { TreeReading } from '../../workspace/treeReading';

const reading = new TreeReading();

const T = 'proj/Trained models';
const C = 'proj/Compressed models';
const runPath = `${T}/run`;

function losses(epochs: number): Record<string, number> {
  return Object.fromEntries(
    Array.from({ length: epochs }, (_, index) => [String(index + 1), 1 / (index + 1)]),
  );
}

function training(status: string, epochs: number) {
  return {
    task_type: 'train',
    status,
    training_result: { train_losses: losses(epochs), valid_losses: losses(epochs) },
  };
}

function project(status: string, epochs: number, other: ContentsEntry[] = []): ContentsEntry[] {
  return [
    dir(T, [
      dir(runPath, [jsonFile(`${runPath}/metadata.json`, training(status, epochs))]),
      ...other,
    ]),
    dir(C, []),
  ];
}

/** What the main window remembers after sending the record of `path` in `contents`. */
function sentFrom(contents: ContentsEntry[], path: string): ShownModel {
  const selection = selectModel(contents, path, reading);
  const shown = shownModel(path, buildVisualizeData(contents, selection, reading), selection);
  if (shown === null) throw new Error('nothing shown');
  return shown;
}

const epochsOf = (update: ReturnType<typeof planLiveUpdate>['update']) =>
  update?.trainVisualData?.lossData[0].data.map((point) => point.x);

describe('live curves', () => {
  it('sends the record of a running training each time it grows', () => {
    const shown = sentFrom(project('in_progress', 2), runPath);
    expect(shown.running).toBe(true);

    const grown = planLiveUpdate(shown, indexProject(project('in_progress', 4), reading));
    expect(epochsOf(grown.update)).toEqual(['1', '2', '3', '4']);
    expect(grown.shown).toMatchObject({ path: runPath, running: true });
  });

  it('sends nothing when a listing brings the same record', () => {
    const shown = sentFrom(project('in_progress', 2), runPath);
    expect(planLiveUpdate(shown, indexProject(project('in_progress', 2), reading))).toEqual({
      update: null,
      shown,
    });
  });

  it('sends the last update that ends the run, and nothing after it', () => {
    const shown = sentFrom(project('in_progress', 3), runPath);
    const ended = planLiveUpdate(shown, indexProject(project('completed', 5), reading));
    expect(epochsOf(ended.update)).toEqual(['1', '2', '3', '4', '5']);
    expect(ended.shown?.running).toBe(false);

    if (ended.shown === null) throw new Error('still shown');
    const later = planLiveUpdate(ended.shown, indexProject(project('completed', 6), reading));
    expect(later.update).toBeNull();
  });

  it('does not follow a model that was finished when it was shown', () => {
    const shown = sentFrom(project('completed', 3), runPath);
    expect(planLiveUpdate(shown, indexProject(project('completed', 4), reading)).update).toBeNull();
  });

  it('follows the model shown, not another one that changes', () => {
    const other = dir(`${T}/other`, [
      jsonFile(`${T}/other/metadata.json`, training('in_progress', 5)),
    ]);
    const shown = sentFrom(project('completed', 3, [other]), runPath);
    const changed = dir(`${T}/other`, [
      jsonFile(`${T}/other/metadata.json`, training('in_progress', 9)),
    ]);
    expect(
      planLiveUpdate(shown, indexProject(project('completed', 3, [changed]), reading)).update,
    ).toBeNull();
  });

  it('stops following a model that is gone, or a listing of another project', () => {
    const shown = sentFrom(project('in_progress', 2), runPath);
    expect(planLiveUpdate(shown, indexProject([dir(T, []), dir(C, [])], reading))).toEqual({
      update: null,
      shown: null,
    });
    const elsewhere = [
      dir('other/Trained models', [
        dir('other/Trained models/run', [
          jsonFile('other/Trained models/run/metadata.json', training('in_progress', 5)),
        ]),
      ]),
    ];
    expect(planLiveUpdate(shown, indexProject(elsewhere, reading))).toEqual({
      update: null,
      shown: null,
    });
  });

  it('counts a compression of the same source still running as running', () => {
    const source = `${T}/run`;
    const compression = (name: string, status: string) =>
      dir(`${C}/${name}`, [
        jsonFile(`${C}/${name}/metadata.json`, {
          task_type: 'compress',
          status,
          input_model_path: `/root/${source}/best_fx.pt`,
          compression_info: { method: 'PR_GM', ratio: name === 'a' ? 0.3 : 0.5 },
        }),
      ]);
    const contents = [
      dir(T, [dir(source, [jsonFile(`${source}/metadata.json`, training('completed', 3))])]),
      dir(C, [compression('a', 'completed'), compression('b', 'in_progress')]),
    ];
    expect(isRunning(selectModel(contents, `${C}/a`, reading))).toBe(true);
    expect(isRunning(selectModel(contents, source, reading))).toBe(false);
  });

  it('remembers nothing when no model was selected', () => {
    expect(
      shownModel(
        null,
        { trainVisualData: null, compressVisualData: null, benchmarkVisualData: null },
        {},
      ),
    ).toBeNull();
  });
});
