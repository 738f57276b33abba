// The retraining script: the training template started from a compressed model file, and its
// generator.

import { renderScript, scriptGenerator, scriptTemplate } from '../frame/scriptText';
import { trainingScriptValues } from '../frame/trainingForm';
import { type RetrainForm, retrainFormSchema } from './form';

/** Lines 15 to 17 are indented with a tab; `terminalText` types spaces there instead. */
export const retrainTemplate = scriptTemplate(
  [
    '',
    'from halyard import Halyard',
    'from halyard.enums import Task',
    'from halyard.trainer.augmentations import Resize',
    'from halyard.trainer.optimizers import «optimizer»',
    'from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp',
    '',
    'halyard = Halyard(email="«email»", password="«password»")',
    '',
    'trainer = halyard.trainer(task="«task»")',
    '',
    'trainer.set_dataset(dataset_root_path="datasets/«taskFolder»/«dataset»")',
    '',
    'trainer.set_model_config(',
    '\tmodel_name="«model»",',
    '\tfx_model_path="«compressedModel»",',
    '\timg_size=«imageSize»',
    ')',
    '',
    'trainer.set_augmentation_config(',
    '    train_transforms=[Resize()],',
    '    inference_transforms=[Resize()],',
    ')',
    '',
    'trainer.set_training_config(',
    '    epochs=«epochs»,',
    '    batch_size=«batchSize»,',
    '    optimizer=«optimizer»(«lr»),',
    '    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10),',
    ')',
    '',
    'PROJECT_NAME = "«name»"',
    'trainer.train(gpus="«gpus»", project_name=PROJECT_NAME, output_dir="«project»/Trained models")',
  ] as const,
  { finalLineBreak: false },
);

/**
 * `retrainScript.script(form)`: the plain script; `.exampleCode(form)`: the same with the
 * password masked; `.terminalText(form)`: the here-document to type, for a valid form only.
 */
export const retrainScript = scriptGenerator(
  (form: RetrainForm) =>
    renderScript(retrainTemplate, {
      ...trainingScriptValues(form),
      compressedModel: form.compressedModelPath,
    }),
  retrainFormSchema,
);
