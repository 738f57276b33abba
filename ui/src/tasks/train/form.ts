// The training form: its record and rules, what a task or model change resets, the output-name
// check's decision, and how a preset fills a reset form.

import { z } from 'zod/mini';
import { TRAINED_MODELS, type VisionTask, visionTaskLabels } from '../../shared/vocabulary';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { JupyterError } from '../../workspace/jupyterError';
import type { Settings } from '../../workspace/settingsStore';
import type { DatasetData } from '../../workspace/datasets';
import {
  firstModel,
  requiredField,
  trainingDefaults,
  trainingFieldsSchema,
  withDefaultTrainingSettings,
  withSettings,
} from '../frame/trainingForm';
import type { TrainPreset } from './preset';

export const trainFormSchema = z.extend(trainingFieldsSchema, { outputModelName: requiredField });

export type TrainForm = z.output<typeof trainFormSchema>;

/** The page's defaults: the training defaults with the settings' account and project. */
export function trainFormDefaults(settings: Partial<Settings> | null): TrainForm {
  return withSettings(trainingDefaults, settings);
}

/**
 * The record after the user chose `task`: the task's first model, no dataset, and the training
 * settings back at their defaults. Choosing the task already chosen changes nothing.
 */
export function applyTaskChange(form: TrainForm, task: VisionTask): TrainForm {
  if (task === form.task) return form;
  return withDefaultTrainingSettings({
    ...form,
    task,
    modelName: firstModel(task),
    datasetPath: '',
  });
}

/** The record after the user chose `modelName`: no dataset, training settings at defaults. */
export function applyModelChange(form: TrainForm, modelName: string): TrainForm {
  if (modelName === form.modelName) return form;
  return withDefaultTrainingSettings({ ...form, modelName, datasetPath: '' });
}

/** What the page holds after a preset: the reset form and the server's datasets. */
export interface TrainSetup {
  form: TrainForm;
  datasets: DatasetData | null;
}

/** A preset discards what the user entered: the form goes back to `defaults`. */
export function applyTrainPreset(defaults: TrainForm, preset: TrainPreset): TrainSetup {
  return { form: defaults, datasets: preset.datasets };
}

/** The dataset names the picker offers for `task`; empty without a listing for it. */
export function datasetsOfTask(datasets: DatasetData | null, task: VisionTask): string[] {
  return datasets?.[visionTaskLabels[task]] ?? [];
}

/** Whether "Check for Validity" is offered: some field differs from its default. */
export function differsFromDefaults(form: TrainForm, defaults: TrainForm): boolean {
  return (Object.keys(defaults) as (keyof TrainForm)[]).some(
    (key) => JSON.stringify(form[key]) !== JSON.stringify(defaults[key]),
  );
}

/** The output name check: not done since the last edit of the name, taken, or free. */
export type OutputNameState = 'unchecked' | 'duplicate' | 'free';

export const outputNameMessages = {
  duplicate: 'output model name is duplicated',
  free: 'The model will be saved in the same output folder name.',
  unchecked: 'Please make sure the ouput folder name is valid.',
} as const;

/** Told on the name field when the listing failed for another reason than a missing folder. */
export function outputNameUncheckableText(reason: string): string {
  return `The name could not be checked, as the server does not answer (${reason}). Try again once it does.`;
}

/** The folder whose listing decides whether a name is taken. */
export function trainedModelsFolder(projectPath: string): string {
  return `${projectPath}/${TRAINED_MODELS}`;
}

/** The outcome of listing `trainedModelsFolder`: its entries, or why it failed. */
export type ListingOutcome =
  { ok: true; entries: readonly ContentsEntry[] } | { ok: false; error: unknown };

/**
 * The check's verdict on `name`, or null to keep the state as it was (the listing failed for
 * another reason than a missing folder). Only a folder of exactly that name takes the name.
 */
export function judgeOutputName(name: string, outcome: ListingOutcome): OutputNameState | null {
  if (!outcome.ok) {
    return outcome.error instanceof JupyterError && outcome.error.status === 404 ? 'free' : null;
  }
  const taken = outcome.entries.some((entry) => entry.type === 'directory' && entry.name === name);
  return taken ? 'duplicate' : 'free';
}

/**
 * The error Run puts on the name field, or null when the name may be used. A duplicate keeps the
 * message the check gave it.
 */
export function outputNameRunError(state: OutputNameState): string | null {
  if (state === 'free') return null;
  return state === 'unchecked' ? outputNameMessages.unchecked : outputNameMessages.duplicate;
}
