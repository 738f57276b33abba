import { describe, expect, it } from 'vitest';
import { readTaskPreset } from '../taskTable';
import {
  acceptRatioEdit,
  applyCompressPreset,
  type CompressForm,
  type FormInputShape,
  compressFormDefaults,
  compressFormSchema,
  compressionRuns,
  compressionSelection,
  type RatioEntry,
  repeatedRatioNotes,
  switchFamily,
  targetModelText,
} from './form';
import type { CompressPreset } from './preset';

const defaults = compressFormDefaults({ username: 'u@x.io', password: 'pw', projectPath: 'p' });
const shape = { batch: 1, channel: 3, dimension: [640, 640] };
const form: CompressForm = {
  ...defaults,
  inputModelPath: '/ws/proj/Trained models/m1/best_fx.pt',
  inputShape: [shape],
};
const entries = (...ratios: string[]): RatioEntry[] => ratios.map((ratio) => ({ ratio }));

/** Every message of the record, by field path. */
function messages(value: CompressForm): Record<string, string> {
  const result = compressFormSchema.safeParse(value);
  if (result.success) return {};
  return Object.fromEntries(result.error.issues.map((i) => [i.path.join('.'), i.message]));
}

describe('compression form rules', () => {
  it.each<[string, string, Record<string, string>]>([
    ['gmRatio', '0.5', {}],
    ['gmRatio', '.5', {}],
    ['gmRatio', '0.999', {}],
    ['gmRatio', '0', { 'gmRatio.0.ratio': 'Requirements 0 < Ratio < 1' }],
    ['l2Ratio', '1', { 'l2Ratio.0.ratio': 'Requirements 0 < Ratio < 1' }],
    ['l2Ratio', '1.5', { 'l2Ratio.0.ratio': 'Requirements 0 < Ratio < 1' }],
    ['l2Ratio', '-0.5', { 'l2Ratio.0.ratio': 'Requirements 0 < Ratio < 1' }],
    ['gmRatio', '-', { 'gmRatio.0.ratio': 'Numeric value only.' }],
    ['gmRatio', '.', { 'gmRatio.0.ratio': 'Numeric value only.' }],
    ['gmRatio', '1-2', { 'gmRatio.0.ratio': 'Numeric value only.' }],
    ['gmRatio', '-.', { 'gmRatio.0.ratio': 'Numeric value only.' }],
  ])('pruning list %s with "%s"', (field, ratio, expected) => {
    expect(messages({ ...form, [field]: entries(ratio) })).toEqual(expected);
  });

  it.each<[string, string, Record<string, string>]>([
    ['svdRatio', '-1', {}],
    ['svdRatio', '1', {}],
    ['tkRatio', '0', {}],
    ['tkRatio', '-0.25', {}],
    ['svdRatio', '-1.5', { 'svdRatio.0.ratio': 'Requirements -1 ≤ Ratio ≤ 1' }],
    ['tkRatio', '1.01', { 'tkRatio.0.ratio': 'Requirements -1 ≤ Ratio ≤ 1' }],
    ['tkRatio', '--1', { 'tkRatio.0.ratio': 'Numeric value only.' }],
  ])('decomposition list %s with "%s"', (field, ratio, expected) => {
    expect(messages({ ...form, method: 'FD', [field]: entries(ratio) })).toEqual(expected);
  });

  it('asks for a ratio of the current tab with "Required" on the method', () => {
    expect(messages(form)).toEqual({ method: 'Required' });
    expect(messages({ ...form, svdRatio: entries('0.5') })).toEqual({ method: 'Required' });
    expect(messages({ ...form, l2Ratio: entries('', '0.3') })).toEqual({});
    expect(messages({ ...form, method: 'FD', tkRatio: entries('0') })).toEqual({});
  });

  it('counts a ratio that is not a number as typed, so only its own message shows', () => {
    expect(messages({ ...form, gmRatio: entries('-') })).toEqual({
      'gmRatio.0.ratio': 'Numeric value only.',
    });
  });

  it('refuses a seventh entry', () => {
    expect(messages({ ...form, gmRatio: entries('0.1', '', '', '', '', '') })).toEqual({});
    expect(
      Object.keys(messages({ ...form, gmRatio: entries('0.1', '', '', '', '', '', '') })),
    ).toEqual(['gmRatio']);
  });

  it.each<[string, FormInputShape, string]>([
    ['batch', { channel: 3, dimension: [9] }, 'no batch,'],
    ['channel', { batch: 1, dimension: [9] }, 'no channel,'],
    ['dimension', { batch: 1, channel: 3 }, 'no input size,'],
    ['dimension numbers', { batch: 1, channel: 3, dimension: [] }, 'no input size,'],
    ['every value', {}, 'no batch and no channel and no input size,'],
  ])('refuses an input shape without its %s and says which value is missing', (_, shape, says) => {
    expect(messages({ ...form, l2Ratio: entries('0.5'), inputShape: [shape] })).toEqual({
      'inputShape.0': `The model's input shape gives ${says} so it cannot be compressed.`,
    });
  });
});

describe('ratios typed more than once', () => {
  it.each<[string[], string[]]>([
    [['0.3', '0.5'], []],
    [['0.3', '0.3'], ['0.3 is listed twice; it runs once']],
    [
      ['0.3', '0.5', '0.3', '0.5', '0.3'],
      ['0.3 is listed 3 times; it runs once', '0.5 is listed twice; it runs once'],
    ],
    // Different texts name different folders, so both run.
    [['0.3', '0.30'], []],
    [['', ''], []],
    [['-', '-'], []],
  ])('%j notes %j', (ratios, notes) => {
    expect(repeatedRatioNotes(entries(...ratios))).toEqual(notes);
  });

  it('agrees with the runs: a repeated ratio gives one run', () => {
    const typed = { ...form, gmRatio: entries('0.3', '0.3', '0.4'), l2Ratio: entries('0.3') };
    expect(compressionRuns(typed).map((run) => `${run.method} ${run.ratio}`)).toEqual([
      'PR_GM 0.3',
      'PR_GM 0.4',
      'PR_L2 0.3',
    ]);
    expect(repeatedRatioNotes(typed.gmRatio)).toHaveLength(1);
    expect(repeatedRatioNotes(typed.l2Ratio)).toEqual([]);
  });
});

describe('ratio edit filter', () => {
  it.each([
    ['', '0', '0'],
    ['0', '0.', '0.'],
    ['0.', '0.5', '0.5'],
    ['0.5', '0.5.', '0.5'],
    ['', '-', '-'],
    ['1', '1-2', '1-2'],
    ['0.5', '0.5a', '0.5'],
    ['0.5', '0,5', '0.5'],
    ['0.5', '', ''],
    ['', '1e3', ''],
    ['', ' 1', ''],
  ])('from "%s", the edit "%s" leaves "%s"', (previous, edited, kept) => {
    expect(acceptRatioEdit(previous, edited)).toBe(kept);
  });
});

describe('tab switch', () => {
  it('empties the lists of the family that is left, and back again', () => {
    const typed = { ...form, gmRatio: entries('0.3', '0.5'), l2Ratio: entries('0.4') };
    const decomposition = switchFamily({ ...typed, svdRatio: entries('0.2') }, 'FD');
    expect(decomposition).toMatchObject({
      method: 'FD',
      gmRatio: [{ ratio: '' }],
      l2Ratio: [{ ratio: '' }],
      svdRatio: [{ ratio: '0.2' }],
    });
    const back = switchFamily(decomposition, 'PR');
    expect(back).toMatchObject({
      method: 'PR',
      gmRatio: [{ ratio: '' }],
      l2Ratio: [{ ratio: '' }],
      svdRatio: [{ ratio: '' }],
      tkRatio: [{ ratio: '' }],
    });
  });
});

describe('compression preset', () => {
  const received = (payload: unknown): CompressPreset => {
    const preset = readTaskPreset('compress', payload as never);
    if (preset === undefined) throw new Error('preset refused');
    return preset;
  };

  it('sets the trained model file and the one input shape', () => {
    const applied = applyCompressPreset(
      defaults,
      received({
        task: 'compress',
        target_model_path: '/ws/proj/Trained models/m1/best_fx.pt',
        inputShape: shape,
      }),
    );
    expect(applied).toEqual({ ...form, inputShape: [shape] });
    expect(targetModelText(applied.inputModelPath)).toBe(
      'GPU server://ws/proj/Trained models/m1/best_fx.pt',
    );
  });

  it('keeps the defaults where the preset has nothing, and marks a shape without batch', () => {
    expect(
      applyCompressPreset(
        defaults,
        received({ task: 'compress', target_model_path: null, inputShape: null }),
      ),
    ).toEqual(defaults);
    const noBatch = applyCompressPreset(
      defaults,
      received({
        task: 'compress',
        target_model_path: null,
        inputShape: { channel: 3, dimension: [8] },
      }),
    );
    expect(noBatch.inputShape).toEqual([{ batch: undefined, channel: 3, dimension: [8] }]);
  });
});

describe('compression runs', () => {
  it('select the run folder as project, kind folder and folder name', () => {
    const [run] = compressionRuns({ ...form, l2Ratio: entries('0.50') });
    expect(run).toEqual({
      method: 'PR_L2',
      ratio: 0.5,
      outputDir: '/ws/proj/Compressed models/m1_PR_L2_0.50',
    });
    expect(compressionSelection(run)).toEqual({
      path: 'proj/Compressed models/m1_PR_L2_0.50',
      task: 'compress',
    });
  });

  it('leave out the lists of the other tab and entries that are no number', () => {
    const runs = compressionRuns({
      ...form,
      gmRatio: entries('-', '0.2'),
      svdRatio: entries('0.5'),
    });
    expect(runs.map((run) => run.outputDir)).toEqual(['/ws/proj/Compressed models/m1_PR_GM_0.2']);
  });
});
