import { describe, expect, it } from 'vitest';
import { InvalidFormError } from '../frame/scriptText';
import { applyRetrainPreset, type RetrainForm, retrainFormDefaults } from './form';
import { retrainScript } from './script';

const preset = applyRetrainPreset(
  retrainFormDefaults({ username: 'user@example.com', password: 'secret', projectPath: 'proj' }),
  {
    task: 'retrain',
    selectedCompressedData: {
      compressed_model_path: '/ws/proj/Compressed models/m1_PR_L2_0.5/model.pt',
      input_model_path: '/ws/proj/Trained models/m1/best.pt',
      model_info: {
        task: 'segmentation',
        model: 'SegFormer-B0',
        dataset: 'coco',
        input_shapes: [{ batch: 1, channel: 3, dimension: [640, 640] }],
      },
    },
  },
);

const form: RetrainForm = { ...preset.form, batchSize: '8', epochs: '20', gpus: ['0', '2'] };

const script = `
from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.augmentations import Resize
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp

halyard = Halyard(email="user@example.com", password="secret")

trainer = halyard.trainer(task="segmentation")

trainer.set_dataset(dataset_root_path="datasets/Sementic Segmentation/coco")

trainer.set_model_config(
\tmodel_name="SegFormer-B0",
\tfx_model_path="/ws/proj/Compressed models/m1_PR_L2_0.5/model.pt",
\timg_size=640
)

trainer.set_augmentation_config(
    train_transforms=[Resize()],
    inference_transforms=[Resize()],
)

trainer.set_training_config(
    epochs=20,
    batch_size=8,
    optimizer=AdamW(),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10),
)

PROJECT_NAME = "Re_m1_PR_L2_0.5"
trainer.train(gpus="0, 2", project_name=PROJECT_NAME, output_dir="proj/Trained models")`;

const typed = `python - <<'EOF'

from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.augmentations import Resize
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp

halyard = Halyard(email="user@example.com", password="secret")

trainer = halyard.trainer(task="segmentation")

trainer.set_dataset(dataset_root_path="datasets/Sementic Segmentation/coco")

trainer.set_model_config(
    model_name="SegFormer-B0",
    fx_model_path="/ws/proj/Compressed models/m1_PR_L2_0.5/model.pt",
    img_size=640
)

trainer.set_augmentation_config(
    train_transforms=[Resize()],
    inference_transforms=[Resize()],
)

trainer.set_training_config(
    epochs=20,
    batch_size=8,
    optimizer=AdamW(),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10),
)

PROJECT_NAME = "Re_m1_PR_L2_0.5"
trainer.train(gpus="0, 2", project_name=PROJECT_NAME, output_dir="proj/Trained models")
EOF
`;

describe('retraining script', () => {
  it('is the template with the preset and form values, tabs kept, no final line break', () => {
    expect(retrainScript.script(form)).toBe(script);
  });

  it('is typed into the terminal with spaces for the tabs, ending with the line EOF', () => {
    const text = retrainScript.terminalText(form);
    expect(text).toBe(typed);
    expect(text).not.toContain('\t');
  });

  it('shows the password masked and the tabs kept in the example code', () => {
    const lines = retrainScript.exampleCode(form).split('\n');
    expect(lines[7]).toBe('halyard = Halyard(email="user@example.com", password="********")');
    expect(lines[14]).toBe('\tmodel_name="SegFormer-B0",');
  });

  it.each<[string, Partial<RetrainForm>, Record<number, string>]>([
    [
      'a learning rate and another optimizer',
      { learningRate: '0.001', optimizer: 'Adam' },
      { 5: 'from halyard.trainer.optimizers import Adam', 28: '    optimizer=Adam(lr=0.001),' },
    ],
    [
      'no GPU',
      { gpus: [] },
      {
        33: 'trainer.train(gpus="", project_name=PROJECT_NAME, output_dir="proj/Trained models")',
      },
    ],
    ['an empty compressed model path', { compressedModelPath: '' }, { 16: '\tfx_model_path="",' }],
  ])('%s changes only its lines', (_what, change, lines) => {
    const expected = script.split('\n');
    for (const [number, line] of Object.entries(lines)) expected[Number(number) - 1] = line;
    expect(retrainScript.script({ ...form, ...change }).split('\n')).toEqual(expected);
  });

  it('gives no terminal text without a model or dataset', () => {
    const empty = retrainFormDefaults({ username: 'u', password: 'p', projectPath: 'proj' });
    expect(() => retrainScript.terminalText({ ...empty, batchSize: '8', epochs: '2' })).toThrow(
      InvalidFormError,
    );
  });
});
