// The compression form: a family of methods (a tab) and, for each of its two methods, a list of
// ratios; every ratio typed becomes one compression run with an output folder of its own.

import { z } from 'zod/mini';
import { COMPRESSED_MODELS, type CompressionMethod } from '../../shared/vocabulary';
import type { ChangeSelectedModel } from '../../shared/windowEvents';
import type { Settings } from '../../workspace/settingsStore';
import type { CompressPreset } from './preset';

export const COMPRESSION_FAMILIES = ['PR', 'FD'] as const;
export type CompressionFamily = (typeof COMPRESSION_FAMILIES)[number];

export const familyLabels: Record<CompressionFamily, string> = {
  PR: 'Structured Pruning',
  FD: 'Filter Decomposition',
};

/** The recommendation method the toolkit takes for each family. */
export const recommendationOf: Record<CompressionFamily, 'SLAMP' | 'VBMF'> = {
  PR: 'SLAMP',
  FD: 'VBMF',
};

export type RatioField = 'gmRatio' | 'l2Ratio' | 'svdRatio' | 'tkRatio';

export interface RatioList {
  field: RatioField;
  method: CompressionMethod;
  label: string;
  placeholder: string;
}

/** The two lists of each family, in the order their runs are built. */
export const ratioLists: Record<CompressionFamily, readonly [RatioList, RatioList]> = {
  PR: [
    { field: 'gmRatio', method: 'PR_GM', label: 'Geometric Median', placeholder: '0 < Ratio < 1' },
    { field: 'l2Ratio', method: 'PR_L2', label: 'L2 Norm', placeholder: '0 < Ratio < 1' },
  ],
  FD: [
    {
      field: 'svdRatio',
      method: 'FD_SVD',
      label: 'Singular Value Decomposition',
      placeholder: '-1 ≤ Ratio ≤ 1',
    },
    {
      field: 'tkRatio',
      method: 'FD_TK',
      label: 'Tucker Decomposition',
      placeholder: '-1 ≤ Ratio ≤ 1',
    },
  ],
};

export const RATIO_FIELDS: readonly RatioField[] = [...ratioLists.PR, ...ratioLists.FD].map(
  (list) => list.field,
);

/** A list holds at most this many entries; the "+" button is disabled then. */
export const MAX_RATIO_ENTRIES = 6;

export const compressMessages = {
  notNumber: 'Numeric value only.',
  pruningRange: 'Requirements 0 < Ratio < 1',
  decompositionRange: 'Requirements -1 ≤ Ratio ≤ 1',
  required: 'Required',
} as const;

/**
 * The text a ratio field keeps after an edit: the edited text when it holds only digits, "." and
 * "-", with at most one ".", else the text it had.
 */
export function acceptRatioEdit(previous: string, edited: string): string {
  return /^[0-9.-]*$/.test(edited) && edited.split('.').length <= 2 ? edited : previous;
}

const ratioNumber = /^-?([0-9]+\.?[0-9]*|\.[0-9]+)$/;

/** The number a ratio text stands for, or null for empty text or text that is not a number. */
export function ratioValue(text: string): number | null {
  return ratioNumber.test(text) ? Number(text) : null;
}

/** The message of a pruning ratio entry; null when it is empty or 0 < ratio < 1. */
export function pruningRatioProblem(text: string): string | null {
  if (text === '') return null;
  const value = ratioValue(text);
  if (value === null) return compressMessages.notNumber;
  return value > 0 && value < 1 ? null : compressMessages.pruningRange;
}

/** The message of a decomposition ratio entry; empty text counts as 0, which is in range. */
export function decompositionRatioProblem(text: string): string | null {
  if (text === '') return null;
  const value = ratioValue(text);
  if (value === null) return compressMessages.notNumber;
  return value >= -1 && value <= 1 ? null : compressMessages.decompositionRange;
}

function ratioEntry(problem: (text: string) => string | null) {
  return z.object({
    ratio: z.string().check((context) => {
      const message = problem(context.value);
      if (message !== null) context.issues.push({ code: 'custom', message, input: context.value });
    }),
  });
}

const pruningList = z.array(ratioEntry(pruningRatioProblem)).check(z.maxLength(MAX_RATIO_ENTRIES));
const decompositionList = z
  .array(ratioEntry(decompositionRatioProblem))
  .check(z.maxLength(MAX_RATIO_ENTRIES));

/** The values of an input shape that the toolkit needs and that the model record did not give. */
export function missingShapeValues(shape: {
  batch?: number;
  channel?: number;
  dimension?: readonly number[];
}): string[] {
  const missing: string[] = [];
  if (shape.batch === undefined) missing.push('batch');
  if (shape.channel === undefined) missing.push('channel');
  if (shape.dimension === undefined || shape.dimension.length === 0) missing.push('input size');
  return missing;
}

/** Why Run stays disabled for an input shape that lacks values; null when it is complete. */
export function inputShapeProblem(shape: Parameters<typeof missingShapeValues>[0]): string | null {
  const missing = missingShapeValues(shape);
  if (missing.length === 0) return null;
  return `The model's input shape gives no ${missing.join(' and no ')}, so it cannot be compressed.`;
}

const inputShapeEntry = z
  .object({
    batch: z.optional(z.number()),
    channel: z.optional(z.number()),
    dimension: z.optional(z.array(z.number())),
  })
  .check((context) => {
    const message = inputShapeProblem(context.value);
    if (message !== null) context.issues.push({ code: 'custom', message, input: context.value });
  });

export const compressFormSchema = z
  .object({
    username: z.string(),
    password: z.string(),
    inputModelPath: z.string(),
    method: z.enum(COMPRESSION_FAMILIES),
    gmRatio: pruningList,
    l2Ratio: pruningList,
    svdRatio: decompositionList,
    tkRatio: decompositionList,
    inputShape: z.array(inputShapeEntry),
  })
  .check((context) => {
    const form = context.value;
    const typed = ratioLists[form.method].some((list) =>
      form[list.field].some((entry) => entry.ratio !== ''),
    );
    if (!typed) {
      context.issues.push({
        code: 'custom',
        message: compressMessages.required,
        input: form.method,
        path: ['method'],
      });
    }
  });

export type CompressForm = z.output<typeof compressFormSchema>;
export type RatioEntry = CompressForm['gmRatio'][number];
export type FormInputShape = CompressForm['inputShape'][number];

/**
 * The notes under a list for ratios typed more than once ("0.3 is listed twice; it runs once"):
 * their runs would share one output folder, so each is run once.
 */
export function repeatedRatioNotes(entries: readonly RatioEntry[]): string[] {
  const counts = new Map<string, number>();
  for (const { ratio } of entries) {
    if (ratioValue(ratio) !== null) counts.set(ratio, (counts.get(ratio) ?? 0) + 1);
  }
  return [...counts]
    .filter(([, count]) => count > 1)
    .map(
      ([text, count]) =>
        `${text} is listed ${count === 2 ? 'twice' : `${count} times`}; it runs once`,
    );
}

const oneEmptyEntry = (): RatioEntry[] => [{ ratio: '' }];

export function compressFormDefaults(settings: Partial<Settings> | null): CompressForm {
  return {
    username: settings?.username ?? '',
    password: settings?.password ?? '',
    inputModelPath: '',
    method: 'PR',
    gmRatio: oneEmptyEntry(),
    l2Ratio: oneEmptyEntry(),
    svdRatio: oneEmptyEntry(),
    tkRatio: oneEmptyEntry(),
    inputShape: [],
  };
}

/** `defaults` with the preset's model file and input shape, each when the preset has it. */
export function applyCompressPreset(defaults: CompressForm, preset: CompressPreset): CompressForm {
  const shape = preset.inputShape;
  return {
    ...defaults,
    inputModelPath: preset.target_model_path ?? defaults.inputModelPath,
    inputShape:
      shape === null
        ? defaults.inputShape
        : [
            {
              batch: typeof shape.batch === 'number' ? shape.batch : undefined,
              channel: shape.channel,
              dimension: shape.dimension,
            },
          ],
  };
}

/**
 * The lists after choosing the tab `family`: the lists of the other family are emptied to one
 * empty entry each, so their ratios are lost.
 */
export function switchFamily(form: CompressForm, family: CompressionFamily): CompressForm {
  const left: CompressionFamily = family === 'PR' ? 'FD' : 'PR';
  const emptied = Object.fromEntries(ratioLists[left].map((list) => [list.field, oneEmptyEntry()]));
  return { ...form, ...emptied, method: family };
}

/** One compression run of the form. */
export interface CompressionRun {
  method: CompressionMethod;
  ratio: number;
  outputDir: string;
}

/**
 * The runs of the current family: every GM (or SVD) entry, then every L2 (or TK) entry, that
 * holds a number. The output folder is the project's "Compressed models" folder and the model
 * folder's name, the method and the ratio as typed ("…/m1_PR_L2_0.50" for "0.50"). Each folder
 * is run once: two entries with the same text would have two runs race for one folder.
 */
export function compressionRuns(form: CompressForm): CompressionRun[] {
  const [, root = '', project = '', , modelFolder = ''] = form.inputModelPath.split('/');
  const runs: CompressionRun[] = [];
  for (const list of ratioLists[form.method]) {
    for (const { ratio: text } of form[list.field]) {
      const ratio = ratioValue(text);
      if (ratio === null) continue;
      const outputDir = `/${root}/${project}/${COMPRESSED_MODELS}/${modelFolder}_${list.method}_${text}`;
      if (runs.some((run) => run.outputDir === outputDir)) continue;
      runs.push({ method: list.method, ratio, outputDir });
    }
  }
  return runs;
}

/** The model folder the main window selects for a run: project, kind folder and folder name. */
export function compressionSelection(run: CompressionRun): ChangeSelectedModel {
  return { path: run.outputDir.split('/').slice(2, 5).join('/'), task: 'compress' };
}

/** What the disabled model field shows: the server and the trained model file. */
export function targetModelText(inputModelPath: string): string {
  return `GPU server:/${inputModelPath}`;
}
