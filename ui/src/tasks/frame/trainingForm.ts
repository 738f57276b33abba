// What the training and retraining pages share: the trainer's choices (models by vision task,
// optimizers), the fields of their form record with their rules and defaults, the number-field
// filter, and the values both script templates take.

import { z } from 'zod/mini';
import {
  TRAINED_MODELS,
  VISION_TASKS,
  type VisionTask,
  visionTaskLabels,
} from '../../shared/vocabulary';
import type { Settings } from '../../workspace/settingsStore';
import { keywordArgument, noCode, type PythonCode, pythonName, pythonNumber } from './scriptText';

export function isVisionTask(value: unknown): value is VisionTask {
  return (VISION_TASKS as readonly unknown[]).includes(value);
}

/** The optimizer classes of the toolkit's trainer, in the order the choice shows them. */
export const OPTIMIZERS = [
  'Adadelta',
  'Adagrad',
  'Adam',
  'Adamax',
  'AdamW',
  'RMSprop',
  'SGD',
] as const;
export type OptimizerName = (typeof OPTIMIZERS)[number];

/**
 * A button of the model choice (its text is its value), or a drop-down of values that shows its
 * caption until one of its items is chosen: the shape the choice-button row draws.
 */
export type ModelChoice = string | { caption: string; items: readonly string[] };

const menu = (caption: string, ...items: string[]): ModelChoice => ({ caption, items });

/** The models of each vision task as the choice row shows them; all of a row is one choice. */
export const modelChoices: Record<VisionTask, readonly ModelChoice[]> = {
  detection: [menu('YOLO', 'YOLOX-S', 'YOLOX-M', 'YOLOX-L', 'YOLOX-X')],
  classification: [
    'EfficientFormer',
    menu('ResNet', 'ResNet18', 'ResNet34', 'ResNet50'),
    menu('MobileNetV3', 'MobileNetV3-S', 'MobileNetV3-L'),
    'MobileViT-S',
    'ViT-T',
    menu('MixNet', 'MixNet-L', 'MixNet-M', 'MixNet-S'),
  ],
  segmentation: [
    'EfficientFormer',
    'ResNet50',
    'MobileNetV3-S',
    'SegFormer-B0',
    menu('MixNet', 'MixNet-L', 'MixNet-M', 'MixNet-S'),
    'PIDNet',
  ],
};

/** Every model value of `task`, in the order of its choice row. */
export function modelsOf(task: VisionTask): string[] {
  return modelChoices[task].flatMap((choice) =>
    typeof choice === 'string' ? [choice] : [...choice.items],
  );
}

/** The model a task starts with: the first button, or the first item of a leading drop-down. */
export function firstModel(task: VisionTask): string {
  return modelsOf(task)[0];
}

export const fieldMessages = {
  required: 'Please fill out this field.',
  wholeNumber: 'Required: 0 < Integer ≤ 10000',
  learningRate: 'Required: 0 < Float ≤ 1',
} as const;

/** A text field whose rule gives at most one message: the first that fails. */
function ruledText(problem: (value: string) => string | null) {
  return z.string().check((context) => {
    const message = problem(context.value);
    if (message !== null) context.issues.push({ code: 'custom', message, input: context.value });
  });
}

/** Not empty: "Please fill out this field." */
export const requiredField = ruledText((value) => (value === '' ? fieldMessages.required : null));

/** Image size, batch size and epochs: digits only, 1 to 10000. */
export const wholeNumberField = ruledText((value) => {
  if (value === '') return fieldMessages.required;
  const number = Number(value);
  return /^[0-9]+$/.test(value) && number >= 1 && number <= 10000
    ? null
    : fieldMessages.wholeNumber;
});

/** Optional; a number greater than 0 and at most 1. */
export const learningRateField = ruledText((value) => {
  if (value === '') return null;
  const number = Number(value);
  return /^([0-9]+\.?[0-9]*|\.[0-9]+)$/.test(value) && number > 0 && number <= 1
    ? null
    : fieldMessages.learningRate;
});

/**
 * The text a number field keeps after an edit: the edited text when it holds only digits and at
 * most one ".", else the text it had.
 */
export function acceptNumberEdit(previous: string, edited: string): string {
  return /^[0-9]*\.?[0-9]*$/.test(edited) ? edited : previous;
}

/** The fields of the training and retraining records; each page adds or changes a few. */
export const trainingFieldsSchema = z.object({
  outputModelName: z.string(),
  task: z.enum(VISION_TASKS),
  modelName: requiredField,
  datasetPath: requiredField,
  imageSize: wholeNumberField,
  batchSize: wholeNumberField,
  epochs: wholeNumberField,
  optimizer: z.enum(OPTIMIZERS),
  learningRate: learningRateField,
  /** GPU index texts in the order the user chose them; none lets the toolkit choose. */
  gpus: z.array(z.string()),
  projectPath: z.string(),
  username: z.string(),
  password: z.string(),
});

export type TrainingFields = z.output<typeof trainingFieldsSchema>;

export const trainingDefaults: TrainingFields = {
  outputModelName: '',
  task: 'detection',
  modelName: firstModel('detection'),
  datasetPath: '',
  imageSize: '',
  batchSize: '',
  epochs: '',
  optimizer: 'AdamW',
  learningRate: '',
  gpus: [],
  projectPath: '',
  username: '',
  password: '',
};

/** `form` with the training settings (sizes, epochs, optimizer, rate, GPUs) at their defaults. */
export function withDefaultTrainingSettings<Form extends TrainingFields>(form: Form): Form {
  const { imageSize, batchSize, epochs, optimizer, learningRate } = trainingDefaults;
  return { ...form, imageSize, batchSize, epochs, optimizer, learningRate, gpus: [] };
}

/** The form fields that share their name with a settings field start with its value. */
export function withSettings<
  Form extends Pick<TrainingFields, 'projectPath' | 'username' | 'password'>,
>(defaults: Form, settings: Partial<Settings> | null): Form {
  return {
    ...defaults,
    projectPath: settings?.projectPath ?? defaults.projectPath,
    username: settings?.username ?? defaults.username,
    password: settings?.password ?? defaults.password,
  };
}

/** The model folder a run of `form` creates, as the main window selects it (a display path). */
export function trainedModelPath(form: Pick<TrainingFields, 'projectPath' | 'outputModelName'>) {
  return `${form.projectPath}/${TRAINED_MODELS}/${form.outputModelName}`;
}

/** The values both training templates take, from the record as it stands. */
export function trainingScriptValues(form: TrainingFields) {
  const learningRate: PythonCode =
    form.learningRate === '' ? noCode : keywordArgument('lr', pythonNumber(form.learningRate));
  return {
    optimizer: pythonName(form.optimizer),
    email: form.username,
    password: form.password,
    task: form.task,
    taskFolder: visionTaskLabels[form.task],
    dataset: form.datasetPath,
    model: form.modelName,
    imageSize: pythonNumber(form.imageSize),
    epochs: pythonNumber(form.epochs),
    batchSize: pythonNumber(form.batchSize),
    lr: learningRate,
    name: form.outputModelName,
    gpus: form.gpus.join(', '),
    project: form.projectPath,
  };
}
