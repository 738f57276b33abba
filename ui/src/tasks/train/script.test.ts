import { describe, expect, it } from 'vitest';
import { InvalidFormError } from '../frame/scriptText';
import type { TrainForm } from './form';
import { trainScript } from './script';

const form: TrainForm = {
  outputModelName: 'run1',
  task: 'detection',
  modelName: 'YOLOX-S',
  datasetPath: 'traffic',
  imageSize: '512',
  batchSize: '16',
  epochs: '30',
  optimizer: 'AdamW',
  learningRate: '0.001',
  gpus: ['0', '2'],
  projectPath: 'proj',
  username: 'user@example.com',
  password: 'pa"ss\\word',
};

const script = `
from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp
from halyard.trainer.augmentations import Normalize, Resize, ToTensor

halyard = Halyard(email="user@example.com", password="pa\\"ss\\\\word")

trainer = halyard.trainer(task="detection")

trainer.set_dataset(dataset_root_path="datasets/Object Detection/traffic")

trainer.set_model_config(
    model_name="YOLOX-S",
    img_size=512
)

trainer.set_augmentation_config(
  train_transforms=[Resize(), ToTensor(), Normalize()],
  inference_transforms=[Resize(), ToTensor(), Normalize()],
)

trainer.set_training_config(
    epochs=30,
    batch_size=16,
    optimizer=AdamW(lr=0.001),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10)
)

PROJECT_NAME = "run1"
trainer.train(gpus="0, 2", project_name=PROJECT_NAME, output_dir="proj/Trained models")
`;

const typed = `python - <<'EOF'

from halyard import Halyard
from halyard.enums import Task
from halyard.trainer.optimizers import AdamW
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp
from halyard.trainer.augmentations import Normalize, Resize, ToTensor

halyard = Halyard(email="user@example.com", password="pa\\"ss\\\\word")

trainer = halyard.trainer(task="detection")

trainer.set_dataset(dataset_root_path="datasets/Object Detection/traffic")

trainer.set_model_config(
    model_name="YOLOX-S",
    img_size=512
)

trainer.set_augmentation_config(
  train_transforms=[Resize(), ToTensor(), Normalize()],
  inference_transforms=[Resize(), ToTensor(), Normalize()],
)

trainer.set_training_config(
    epochs=30,
    batch_size=16,
    optimizer=AdamW(lr=0.001),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10)
)

PROJECT_NAME = "run1"
trainer.train(gpus="0, 2", project_name=PROJECT_NAME, output_dir="proj/Trained models")

EOF
`;

describe('training script', () => {
  it('is the template with the values inserted, ending with a line break', () => {
    expect(trainScript.script(form)).toBe(script);
  });

  it('is typed into the terminal as a here-document ending with the line EOF', () => {
    const text = trainScript.terminalText(form);
    expect(text).toBe(typed);
    expect(text).not.toContain('\t');
  });

  it('shows the password masked in the example code', () => {
    expect(trainScript.exampleCode(form).split('\n')[7]).toBe(
      'halyard = Halyard(email="user@example.com", password="********")',
    );
  });

  // Lines are numbered from 1, the first being the empty line the script begins with.
  it.each<[string, Partial<TrainForm>, Record<number, string>]>([
    ['no learning rate', { learningRate: '' }, { 27: '    optimizer=AdamW(),' }],
    [
      'no GPU',
      { gpus: [] },
      {
        32: 'trainer.train(gpus="", project_name=PROJECT_NAME, output_dir="proj/Trained models")',
      },
    ],
    [
      'GPUs in the order chosen',
      { gpus: ['2', '0', '1'] },
      {
        32: 'trainer.train(gpus="2, 0, 1", project_name=PROJECT_NAME, output_dir="proj/Trained models")',
      },
    ],
    [
      'a segmentation dataset',
      { task: 'segmentation', datasetPath: 'coco', modelName: 'PIDNet' },
      {
        10: 'trainer = halyard.trainer(task="segmentation")',
        12: 'trainer.set_dataset(dataset_root_path="datasets/Sementic Segmentation/coco")',
        15: '    model_name="PIDNet",',
      },
    ],
    [
      'a classification dataset',
      { task: 'classification', datasetPath: 'cifar' },
      {
        10: 'trainer = halyard.trainer(task="classification")',
        12: 'trainer.set_dataset(dataset_root_path="datasets/Image Classification/cifar")',
      },
    ],
    ['an empty name', { outputModelName: '' }, { 31: 'PROJECT_NAME = ""' }],
    ['a name with quotes', { outputModelName: 'a "b"' }, { 31: 'PROJECT_NAME = "a \\"b\\""' }],
    ['a whole number with leading zeros', { imageSize: '0640' }, { 16: '    img_size=640' }],
    ['an unfinished image size', { imageSize: '' }, { 16: '    img_size=' }],
    [
      'the optimizer',
      { optimizer: 'SGD', learningRate: '' },
      { 4: 'from halyard.trainer.optimizers import SGD', 27: '    optimizer=SGD(),' },
    ],
  ])('%s changes only its lines', (_what, change, lines) => {
    const expected = script.split('\n');
    for (const [number, line] of Object.entries(lines)) expected[Number(number) - 1] = line;
    expect(trainScript.script({ ...form, ...change }).split('\n')).toEqual(expected);
  });

  it('gives no terminal text while the form breaks a rule', () => {
    expect(() => trainScript.terminalText({ ...form, epochs: '0' })).toThrow(InvalidFormError);
    expect(() => trainScript.terminalText({ ...form, datasetPath: '' })).toThrow(InvalidFormError);
  });
});
