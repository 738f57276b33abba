// The training script: the template the toolkit's trainer is driven by, and its generator.

import { renderScript, scriptGenerator, scriptTemplate } from '../frame/scriptText';
import { trainingScriptValues } from '../frame/trainingForm';
import { type TrainForm, trainFormSchema } from './form';

export const trainTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import Task',
    'from halyard.trainer.optimizers import «optimizer»',
    'from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp',
    'from halyard.trainer.augmentations import Normalize, Resize, ToTensor',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'trainer = halyard.trainer(task="«task»")',
    '',
    'trainer.set_dataset(dataset_root_path="datasets/«taskFolder»/«dataset»")',
    '',
    'trainer.set_model_config(',
    '    model_name="«model»",',
    '    img_size=«imageSize»',
    ')',
    '',
    'trainer.set_augmentation_config(',
    '  train_transforms=[Resize(), ToTensor(), Normalize()],',
    '  inference_transforms=[Resize(), ToTensor(), Normalize()],',
    ')',
    '',
    'trainer.set_training_config(',
    '    epochs=«epochs»,',
    '    batch_size=«batchSize»,',
    '    optimizer=«optimizer»(«lr»),',
    '    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10)',
    ')',
    '',
    'PROJECT_NAME = "«name»"',
    'trainer.train(gpus="«gpus»", project_name=PROJECT_NAME, output_dir="«project»/Trained models")',
  ] as const,
  { finalLineBreak: true },
);

/**
 * `trainScript.script(form)`: the plain script; `.exampleCode(form)`: the same with the password
 * masked; `.terminalText(form)`: the here-document to type, for a valid form only.
 */
export const trainScript = scriptGenerator(
  (form: TrainForm) => renderScript(trainTemplate, trainingScriptValues(form)),
  trainFormSchema,
);
