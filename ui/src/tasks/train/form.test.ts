import { describe, expect, it } from 'vitest';
import { JupyterError } from '../../workspace/jupyterError';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import type { DatasetData } from '../../workspace/datasets';
import type { VisionTask } from '../../shared/vocabulary';
import { acceptNumberEdit, firstModel, modelsOf } from '../frame/trainingForm';
import {
  applyModelChange,
  applyTaskChange,
  applyTrainPreset,
  datasetsOfTask,
  differsFromDefaults,
  judgeOutputName,
  outputNameRunError,
  type TrainForm,
  trainFormDefaults,
  trainFormSchema,
  trainedModelsFolder,
} from './form';

const settings = { username: 'user@example.com', password: 'pw', projectPath: 'proj' };
const defaults = trainFormDefaults(settings);

const filled: TrainForm = {
  ...defaults,
  outputModelName: 'run1',
  datasetPath: 'traffic',
  imageSize: '512',
  batchSize: '16',
  epochs: '30',
  optimizer: 'SGD',
  learningRate: '0.01',
  gpus: ['1'],
};

/** The messages under `field`: none when it is valid, else only the first failing rule's. */
function messageOf(form: TrainForm, field: keyof TrainForm): string[] {
  const result = trainFormSchema.safeParse(form);
  if (result.success) return [];
  return result.error.issues.filter((issue) => issue.path[0] === field).map((i) => i.message);
}

describe('training form rules', () => {
  it.each<[keyof TrainForm, string, string[]]>([
    ['imageSize', '', ['Please fill out this field.']],
    ['imageSize', '1', []],
    ['epochs', '10000', []],
    ['epochs', '10001', ['Required: 0 < Integer ≤ 10000']],
    ['epochs', '0', ['Required: 0 < Integer ≤ 10000']],
    ['epochs', '2.5', ['Required: 0 < Integer ≤ 10000']],
    ['batchSize', '016', []],
    ['batchSize', '.', ['Required: 0 < Integer ≤ 10000']],
    ['learningRate', '', []],
    ['learningRate', '0.001', []],
    ['learningRate', '1', []],
    ['learningRate', '.5', []],
    ['learningRate', '1.5', ['Required: 0 < Float ≤ 1']],
    ['learningRate', '0', ['Required: 0 < Float ≤ 1']],
    ['learningRate', '.', ['Required: 0 < Float ≤ 1']],
    ['outputModelName', '', ['Please fill out this field.']],
  ])('%s "%s" gives %j', (field, value, messages) => {
    expect(messageOf({ ...filled, [field]: value }, field)).toEqual(messages);
  });

  it('accepts a filled form and refuses one without a dataset or model', () => {
    expect(trainFormSchema.safeParse(filled).success).toBe(true);
    expect(messageOf({ ...filled, datasetPath: '' }, 'datasetPath')).toHaveLength(1);
    expect(messageOf({ ...filled, modelName: '' }, 'modelName')).toHaveLength(1);
  });

  it('refuses an optimizer or task the trainer does not have', () => {
    const odd = { ...filled, optimizer: 'Lion', task: 'tracking' } as unknown as TrainForm;
    expect(messageOf(odd, 'optimizer')).toHaveLength(1);
    expect(messageOf(odd, 'task')).toHaveLength(1);
  });
});

describe('number field edits', () => {
  it.each([
    ['', '5', '5'],
    ['5', '51', '51'],
    ['51', '51.', '51.'],
    ['0.0', '0.01', '0.01'],
    ['51', '51a', '51'],
    ['0.1', '0.1.', '0.1'],
    ['1', '-1', '1'],
    ['1', '1e3', '1'],
    ['1', '1 ', '1'],
    ['12', '', ''],
  ])('"%s" edited to "%s" keeps "%s"', (previous, edited, kept) => {
    expect(acceptNumberEdit(previous, edited)).toBe(kept);
  });
});

describe('defaults', () => {
  it('start with the settings account and project, YOLOX-S and AdamW', () => {
    expect(defaults).toEqual({
      outputModelName: '',
      task: 'detection',
      modelName: 'YOLOX-S',
      datasetPath: '',
      imageSize: '',
      batchSize: '',
      epochs: '',
      optimizer: 'AdamW',
      learningRate: '',
      gpus: [],
      projectPath: 'proj',
      username: 'user@example.com',
      password: 'pw',
    });
  });

  it('leave the account and project empty when the settings lack them', () => {
    const bare = trainFormDefaults({ username: null, password: null });
    expect([bare.username, bare.password, bare.projectPath]).toEqual(['', '', '']);
    expect(trainFormDefaults(null).projectPath).toBe('');
  });

  it.each([
    ['detection', 'YOLOX-S'],
    ['classification', 'EfficientFormer'],
    ['segmentation', 'EfficientFormer'],
  ] as const)('the first model of %s is %s', (task, model) => {
    expect(firstModel(task)).toBe(model);
  });

  it('lists drop-down items in place of their caption', () => {
    expect(modelsOf('detection')).toEqual(['YOLOX-S', 'YOLOX-M', 'YOLOX-L', 'YOLOX-X']);
    expect(modelsOf('segmentation')).toContain('MixNet-S');
    expect(modelsOf('segmentation')).not.toContain('MixNet');
  });
});

describe('task and model changes', () => {
  const trainingReset = {
    datasetPath: '',
    imageSize: '',
    batchSize: '',
    epochs: '',
    optimizer: 'AdamW',
    learningRate: '',
    gpus: [],
  };

  it('switching the task takes its first model and resets the dataset and training settings', () => {
    expect(applyTaskChange(filled, 'classification')).toEqual({
      ...filled,
      ...trainingReset,
      task: 'classification',
      modelName: 'EfficientFormer',
    });
  });

  it('switching the model keeps the task and resets the dataset and training settings', () => {
    expect(applyModelChange(filled, 'YOLOX-L')).toEqual({
      ...filled,
      ...trainingReset,
      modelName: 'YOLOX-L',
    });
  });

  it('choosing the task or model already chosen changes nothing', () => {
    expect(applyTaskChange(filled, 'detection')).toBe(filled);
    expect(applyModelChange(filled, 'YOLOX-S')).toBe(filled);
  });
});

describe('training preset', () => {
  it('resets the form and keeps the datasets', () => {
    const datasets = { 'Object Detection': ['traffic', 'coco'] };
    expect(applyTrainPreset(defaults, { task: 'train', datasets })).toEqual({
      form: defaults,
      datasets,
    });
  });

  it.each<[VisionTask, DatasetData | null, string[]]>([
    ['detection', { 'Object Detection': ['a'], 'Sementic Segmentation': ['b'] }, ['a']],
    ['segmentation', { 'Object Detection': ['a'], 'Sementic Segmentation': ['b'] }, ['b']],
    ['classification', { 'Object Detection': ['a'] }, []],
    ['detection', null, []],
  ])('offers the %s datasets of %j: %j', (task, datasets, names) => {
    expect(datasetsOfTask(datasets, task)).toEqual(names);
  });

  it('offers the name check once any field differs from its default', () => {
    expect(differsFromDefaults(defaults, defaults)).toBe(false);
    expect(differsFromDefaults({ ...defaults, outputModelName: 'x' }, defaults)).toBe(true);
    expect(differsFromDefaults({ ...defaults, gpus: ['0'] }, defaults)).toBe(true);
    expect(differsFromDefaults({ ...defaults, gpus: [] }, defaults)).toBe(false);
  });
});

describe('output name check', () => {
  const entry = (name: string, type: string): ContentsEntry => ({
    name,
    path: `proj/Trained models/${name}`,
    type,
  });
  const listed = (...entries: ContentsEntry[]) => ({ ok: true as const, entries });
  const failed = (error: unknown) => ({ ok: false as const, error });

  it('lists the project\'s "Trained models" folder', () => {
    expect(trainedModelsFolder('proj')).toBe('proj/Trained models');
  });

  it.each([
    ['a folder of that name', listed(entry('run1', 'directory')), 'duplicate'],
    ['a file of that name', listed(entry('run1', 'file')), 'free'],
    ['a folder differing in case', listed(entry('Run1', 'directory')), 'free'],
    ['an empty folder', listed(), 'free'],
    ['no "Trained models" folder', failed(new JupyterError('gone', { status: 404 })), 'free'],
    ['a server error', failed(new JupyterError('broken', { status: 500 })), null],
    ['no answer', failed(new JupyterError('offline')), null],
    ['another failure', failed(new Error('404')), null],
  ])('%s gives %s', (_what, outcome, verdict) => {
    expect(judgeOutputName('run1', outcome)).toBe(verdict);
  });

  it.each([
    ['unchecked', 'Please make sure the ouput folder name is valid.'],
    ['duplicate', 'output model name is duplicated'],
    ['free', null],
  ] as const)('Run with a %s name shows %j', (state, message) => {
    expect(outputNameRunError(state)).toBe(message);
  });
});
