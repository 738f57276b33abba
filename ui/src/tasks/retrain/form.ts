// The retraining form: the training record started from a compressed model, which fixes the
// task, model, dataset and image size and names the output after the compressed model's folder.

import { z } from 'zod/mini';
import type { Settings } from '../../workspace/settingsStore';
import {
  isVisionTask,
  trainingDefaults,
  trainingFieldsSchema,
  withSettings,
} from '../frame/trainingForm';
import type { RetrainPreset } from './preset';

export const retrainFormSchema = z.extend(trainingFieldsSchema, {
  /** The compressed model file the training starts from. */
  compressedModelPath: z.string(),
});

export type RetrainForm = z.output<typeof retrainFormSchema>;

/** The page's defaults: no model until a preset names one, the settings' account and project. */
export function retrainFormDefaults(settings: Partial<Settings> | null): RetrainForm {
  return withSettings({ ...trainingDefaults, modelName: '', compressedModelPath: '' }, settings);
}

/** What the page holds after a preset: the filled form and the trained file that was compressed. */
export interface RetrainSetup {
  form: RetrainForm;
  /** Where the compressed model came from; null without a preset record or that field. */
  inputModelPath: string | null;
}

/** A size the image-size field can show: a whole number, as the toolkit records sizes. */
function sizeText(size: number | undefined): string | null {
  return size !== undefined && Number.isSafeInteger(size) && size >= 0 ? String(size) : null;
}

/**
 * The form for `preset`: `defaults` filled from the chosen compression result. Each field is
 * taken only when the record has it; without a record the form stays at its defaults, with no
 * model or dataset, so Run stays disabled.
 */
export function applyRetrainPreset(defaults: RetrainForm, preset: RetrainPreset): RetrainSetup {
  const record = preset.selectedCompressedData;
  if (record === null) return { form: defaults, inputModelPath: null };
  const info = record.model_info ?? {};
  const compressedModelPath = record.compressed_model_path;
  const form: RetrainForm = {
    ...defaults,
    task: isVisionTask(info.task) ? info.task : defaults.task,
    modelName: info.model ?? defaults.modelName,
    datasetPath: info.dataset ?? defaults.datasetPath,
    imageSize: sizeText(info.input_shapes?.[0]?.dimension?.[0]) ?? defaults.imageSize,
    compressedModelPath: compressedModelPath ?? defaults.compressedModelPath,
    outputModelName:
      compressedModelPath === undefined
        ? defaults.outputModelName
        : `Re_${compressedModelPath.split('/').at(-2) ?? ''}`,
  };
  return { form, inputModelPath: record.input_model_path ?? null };
}

/**
 * The "Model saved directory" text: the server, the first four "/"-separated parts of the trained
 * file's path (root, workspace, project, kind folder) and the output name. Empty when the
 * trained file is not known.
 */
export function retrainSavedDirectory(inputModelPath: string | null, outputModelName: string) {
  if (inputModelPath === null) return '';
  return `GPU server:/${inputModelPath.split('/').slice(0, 4).join('/')}/${outputModelName}`;
}
