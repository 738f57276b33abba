import { describe, expect, it } from 'vitest';
import { readTaskPreset } from '../taskTable';
import {
  applyRetrainPreset,
  type RetrainForm,
  retrainFormDefaults,
  retrainFormSchema,
  retrainSavedDirectory,
} from './form';
import type { RetrainPreset } from './preset';

const defaults = retrainFormDefaults({ username: 'u@x.io', password: 'pw', projectPath: 'proj' });

const compressed = {
  task_type: 'compress',
  status: 'completed',
  compressed_model_path: '/ws/proj/Compressed models/m1_PR_L2_0.5/model.pt',
  input_model_path: '/ws/proj/Trained models/m1/best.pt',
  model_info: {
    task: 'classification',
    model: 'ResNet50',
    dataset: 'cifar',
    input_shapes: [{ batch: 1, channel: 3, dimension: [224, 224] }],
  },
};

/** The preset as the task window reads it from the event. */
function received(selectedCompressedData: unknown): RetrainPreset {
  const preset = readTaskPreset('retrain', { task: 'retrain', selectedCompressedData } as never);
  if (preset === undefined) throw new Error('preset refused');
  return preset;
}

describe('retraining defaults', () => {
  it('have no model, no dataset and no compressed file, and take the settings', () => {
    expect(defaults).toMatchObject({
      modelName: '',
      datasetPath: '',
      compressedModelPath: '',
      outputModelName: '',
      task: 'detection',
      optimizer: 'AdamW',
      username: 'u@x.io',
      password: 'pw',
      projectPath: 'proj',
    });
  });
});

describe('retraining preset', () => {
  it('fills the form from the chosen compression result', () => {
    const { form, inputModelPath } = applyRetrainPreset(defaults, received(compressed));
    expect(form).toEqual<RetrainForm>({
      ...defaults,
      task: 'classification',
      modelName: 'ResNet50',
      datasetPath: 'cifar',
      imageSize: '224',
      compressedModelPath: '/ws/proj/Compressed models/m1_PR_L2_0.5/model.pt',
      outputModelName: 'Re_m1_PR_L2_0.5',
    });
    expect(inputModelPath).toBe('/ws/proj/Trained models/m1/best.pt');
  });

  it('names the saved directory after the trained file and the output name', () => {
    const { form, inputModelPath } = applyRetrainPreset(defaults, received(compressed));
    expect(retrainSavedDirectory(inputModelPath, form.outputModelName)).toBe(
      'GPU server://ws/proj/Trained models/Re_m1_PR_L2_0.5',
    );
  });

  it('leaves the form at its defaults without a record, so Run stays disabled', () => {
    const setup = applyRetrainPreset(defaults, received(null));
    expect(setup).toEqual({ form: defaults, inputModelPath: null });
    expect(retrainSavedDirectory(setup.inputModelPath, setup.form.outputModelName)).toBe('');
    expect(
      retrainFormSchema.safeParse({ ...setup.form, batchSize: '8', epochs: '9' }).success,
    ).toBe(false);
  });

  it('is valid once batch size and epochs are typed', () => {
    const { form } = applyRetrainPreset(defaults, received(compressed));
    expect(retrainFormSchema.safeParse(form).success).toBe(false);
    expect(retrainFormSchema.safeParse({ ...form, batchSize: '8', epochs: '9' }).success).toBe(
      true,
    );
  });

  it.each<[string, unknown, Partial<RetrainForm>]>([
    ['a task the trainer does not know', { task: 'tracking' }, { task: 'detection' }],
    ['a model that is not text', { model: 7 }, { modelName: '' }],
    ['a size that is not whole', { input_shapes: [{ dimension: [2.5, 2.5] }] }, { imageSize: '' }],
    ['a size in exponent form', { input_shapes: [{ dimension: [1e21] }] }, { imageSize: '' }],
    ['no input shapes', { input_shapes: [] }, { imageSize: '' }],
    ['model info that is not a record', 'x', { modelName: '', datasetPath: '' }],
  ])('drops %s', (_what, modelInfo, expected) => {
    const { form } = applyRetrainPreset(
      defaults,
      received({ ...compressed, model_info: modelInfo }),
    );
    expect(form).toMatchObject(expected);
  });

  it('names the output after the folder of a compressed file without a model info', () => {
    const { form } = applyRetrainPreset(
      defaults,
      received({ compressed_model_path: 'relative/run_7/model.pt' }),
    );
    expect(form.outputModelName).toBe('Re_run_7');
    expect(form.modelName).toBe('');
  });
});
