// Property: whatever the text fields of the task forms hold (training, retraining, compression,
// conversion, benchmarking), the text typed into a server terminal hands every value to the
// toolkit unchanged and runs nothing else. The terminal texts go into a real interactive bash
// under a pseudo-terminal, with the simulator's toolkit stand-in recording what it receives.

import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { VISION_TASKS, visionTaskLabels } from '../shared/vocabulary';
import { type BenchmarkForm, optionText } from './benchmark/form';
import type { BenchmarkOption } from './benchmark/preset';
import { benchmarkScript } from './benchmark/script';
import { type CompressForm, compressFormDefaults, type RatioEntry } from './compress/form';
import { compressScript } from './compress/script';
import { type ConvertForm, deviceInfoText } from './convert/form';
import { convertScript } from './convert/script';
import { terminalText } from './frame/scriptText';
import { hostileText, pick, seededRandom } from './frame/testing/hostileText';
import { missingTools, type ToolkitCall, typeIntoBash } from './frame/testing/typedTerminal';
import { OPTIMIZERS, type TrainingFields } from './frame/trainingForm';
import type { RetrainForm } from './retrain/form';
import { retrainScript } from './retrain/script';
import type { TrainForm } from './train/form';
import { trainScript } from './train/script';

const SEED = 0x5eed11;
const CASES_PER_TEMPLATE = 600;
/** Cases typed each with its own terminal text; the others go many to a here-document. */
const SINGLE_CASES = 4;
const CASES_PER_BATCH = 100;

interface Case<Form> {
  form: Form;
  calls: ToolkitCall[];
}

/** How a template's form becomes scripts: one per terminal (several for compression). */
interface Generator<Form> {
  scripts: (form: Form) => string[];
  terminalTexts: (form: Form) => string[];
}

function oneScript<Form>(generator: {
  script: (form: Form) => string;
  terminalText: (form: Form) => string;
}): Generator<Form> {
  return {
    scripts: (form) => [generator.script(form)],
    terminalTexts: (form) => [generator.terminalText(form)],
  };
}

const compressGenerator: Generator<CompressForm> = {
  scripts: (form) =>
    compressScript.terminalTexts(form).map(({ run }) => compressScript.runScript(form, run)),
  terminalTexts: (form) => compressScript.terminalTexts(form).map(({ text }) => text),
};

const sha256 = (text: string) => createHash('sha256').update(text, 'utf8').digest('hex');

function wholeNumber(random: () => number): string {
  const number = String(1 + Math.floor(random() * 10000));
  return random() < 0.2 ? `00${number}` : number;
}

const learningRates = ['', '', '0.001', '.5', '1', '1.', '0.0001', '00.25'];

function trainingFields(random: () => number, text: () => string): TrainingFields {
  const filled = () => text() || 'x';
  return {
    outputModelName: filled(),
    task: pick(random, VISION_TASKS),
    modelName: filled(),
    datasetPath: filled(),
    imageSize: wholeNumber(random),
    batchSize: wholeNumber(random),
    epochs: wholeNumber(random),
    optimizer: pick(random, OPTIMIZERS),
    learningRate: pick(random, learningRates),
    gpus: Array.from({ length: Math.floor(random() * 3) }, text),
    projectPath: text(),
    username: text(),
    password: text(),
  };
}

/** What the toolkit must receive from a script of `form`, call by call. */
function expectedCalls(form: TrainingFields, compressedModelPath?: string): ToolkitCall[] {
  const transforms =
    compressedModelPath === undefined
      ? [{ class: 'Resize' }, { class: 'ToTensor' }, { class: 'Normalize' }]
      : [{ class: 'Resize' }];
  return [
    {
      call: 'Halyard',
      arguments: { email: form.username, password: { sha256: sha256(form.password) } },
    },
    { call: 'Halyard.trainer', arguments: { task: form.task } },
    {
      call: 'Trainer.set_dataset',
      arguments: {
        dataset_root_path: `datasets/${visionTaskLabels[form.task]}/${form.datasetPath}`,
      },
    },
    {
      call: 'Trainer.set_model_config',
      arguments: {
        model_name: form.modelName,
        img_size: Number(form.imageSize),
        ...(compressedModelPath === undefined ? {} : { fx_model_path: compressedModelPath }),
      },
    },
    {
      call: 'Trainer.set_augmentation_config',
      arguments: { train_transforms: transforms, inference_transforms: transforms },
    },
    {
      call: 'Trainer.set_training_config',
      arguments: {
        epochs: Number(form.epochs),
        batch_size: Number(form.batchSize),
        optimizer: {
          class: form.optimizer,
          ...(form.learningRate === '' ? {} : { lr: Number(form.learningRate) }),
        },
        scheduler: { class: 'CosineAnnealingWarmRestartsWithCustomWarmUp', warmup_epochs: 10 },
      },
    },
    {
      call: 'Trainer.train',
      arguments: {
        gpus: form.gpus.join(', '),
        project_name: form.outputModelName,
        output_dir: `${form.projectPath}/Trained models`,
      },
    },
  ];
}

function trainCase(random: () => number, text: () => string): Case<TrainForm> {
  const form = trainingFields(random, text);
  return { form, calls: expectedCalls(form) };
}

function retrainCase(random: () => number, text: () => string): Case<RetrainForm> {
  const form = {
    ...trainingFields(random, text),
    outputModelName: text(),
    compressedModelPath: text(),
  };
  return { form, calls: expectedCalls(form, form.compressedModelPath) };
}

/** The exact terminal texts of the first cases, then the others' scripts many to a text. */
function typedText<Form>(cases: readonly Case<Form>[], generator: Generator<Form>): string {
  const single = cases.slice(0, SINGLE_CASES).flatMap(({ form }) => generator.terminalTexts(form));
  const batches: string[] = [];
  for (let start = SINGLE_CASES; start < cases.length; start += CASES_PER_BATCH) {
    const batch = cases.slice(start, start + CASES_PER_BATCH);
    batches.push(terminalText(batch.flatMap(({ form }) => generator.scripts(form)).join('')));
  }
  return [...single, ...batches].join('');
}

/** The first cases whose calls differ from what they should be, with the form that made them. */
function mismatches<Form>(cases: readonly Case<Form>[], calls: readonly ToolkitCall[]) {
  let offset = 0;
  return cases.flatMap(({ form, calls: expected }, index) => {
    const received = calls.slice(offset, offset + expected.length);
    offset += expected.length;
    return JSON.stringify(received) === JSON.stringify(expected)
      ? []
      : [{ index, form, expected, received }];
  });
}

const callCount = (cases: readonly Case<unknown>[]) =>
  cases.reduce((count, { calls }) => count + calls.length, 0);

const signIn = (form: { username: string; password: string }): ToolkitCall => ({
  call: 'Halyard',
  arguments: { email: form.username, password: { sha256: sha256(form.password) } },
});

/** A path component: hostile text without "/", never empty. */
function component(text: () => string): string {
  return text().replaceAll('/', '') || 'x';
}

/** A model file "/root/project/kind/model/file" of hostile components. */
function modelFile(text: () => string) {
  const [root, project, kind, model, file] = Array.from({ length: 5 }, () => component(text));
  return { root, project, kind, model, path: `/${root}/${project}/${kind}/${model}/${file}` };
}

/** `count` different texts of `pool`, in random order. */
function distinct(random: () => number, pool: readonly string[], count: number): string[] {
  const left = [...pool];
  return Array.from({ length: count }, () => left.splice(Math.floor(random() * left.length), 1)[0]);
}

const pruningRatios = ['0.5', '.25', '0.999', '00.5', '0.3', '0.1', '.75', '0.50'];
const decompositionRatios = ['-1', '1', '0', '-0.3', '.5', '-.25', '0.75', '1.0'];

function compressCase(random: () => number, text: () => string): Case<CompressForm> {
  const file = modelFile(text);
  const family = random() < 0.5 ? 'PR' : 'FD';
  const pool = family === 'PR' ? pruningRatios : decompositionRatios;
  const [first, second] = family === 'PR' ? ['PR_GM', 'PR_L2'] : ['FD_SVD', 'FD_TK'];
  const firstRatios = distinct(random, pool, 1 + Math.floor(random() * 3));
  const secondRatios = distinct(random, pool, Math.floor(random() * 3));
  const entries = (ratios: string[]): RatioEntry[] =>
    ratios.length === 0 ? [{ ratio: '' }] : ratios.map((ratio) => ({ ratio }));
  const shape = {
    batch: 1 + Math.floor(random() * 64),
    channel: 1 + Math.floor(random() * 4),
    dimension: [32 * (1 + Math.floor(random() * 20)), 32 * (1 + Math.floor(random() * 20))],
  };
  const form: CompressForm = {
    ...compressFormDefaults({ username: text(), password: text() }),
    inputModelPath: file.path,
    method: family,
    [family === 'PR' ? 'gmRatio' : 'svdRatio']: entries(firstRatios),
    [family === 'PR' ? 'l2Ratio' : 'tkRatio']: entries(secondRatios),
    inputShape: [shape],
  };
  const runs = [
    ...firstRatios.map((ratio) => [first, ratio]),
    ...secondRatios.map((ratio) => [second, ratio]),
  ];
  return {
    form,
    calls: runs.flatMap(([method, ratio]) => [
      signIn(form),
      { call: 'Halyard.compressor_v2', arguments: {} },
      {
        call: 'Compressor.recommendation_compression',
        arguments: {
          compression_method: { enum: `CompressionMethod.${method}` },
          recommendation_method: {
            enum: `RecommendationMethod.${family === 'PR' ? 'SLAMP' : 'VBMF'}`,
          },
          recommendation_ratio: Number(ratio),
          input_model_path: file.path,
          output_dir: `/${file.root}/${file.project}/Compressed models/${file.model}_${method}_${ratio}`,
          input_shapes: [shape],
        },
      },
    ]),
  };
}

const DATA_TYPES = ['FP32', 'FP16', 'INT8'];

function convertCase(random: () => number, text: () => string): Case<ConvertForm> {
  const file = modelFile(text);
  const device = text();
  const version = random() < 0.4 ? null : text();
  const framework = text();
  const dataType = DATA_TYPES.map((label) => ({ label, value: random() < 0.6 }));
  if (!dataType.some((entry) => entry.value)) dataType[1].value = true;
  const form: ConvertForm = {
    username: text(),
    password: text(),
    inputModelPath: file.path,
    targetFramework: framework,
    deviceInfo: deviceInfoText(device, version),
    dataType,
    calibrationDatasetPath: text(),
  };
  const folder = `/${file.root}/${file.project}/${file.kind}/${file.model}/Converted`;
  return {
    form,
    calls: [
      signIn(form),
      { call: 'Halyard.converter_v2', arguments: {} },
      ...dataType
        .filter((entry) => entry.value)
        .map(({ label }) => ({
          call: 'Converter.convert_model',
          arguments: {
            input_model_path: file.path,
            output_dir: `${folder}/${file.model}_${device}_${version ?? ''}_${label}`,
            target_framework: framework,
            target_device_name: device,
            target_data_type: { enum: `DataType.${label}` },
            target_software_version: version,
          },
        })),
    ],
  };
}

function benchmarkCase(random: () => number, text: () => string): Case<BenchmarkForm> {
  const version = pick(random, [undefined, '', text(), text()]);
  const option: BenchmarkOption = {
    device_name: text(),
    display_device_name: text(),
    software_version: version,
    display_software_version: text(),
    converted_model_path: text(),
    display_brand_name: text(),
    data_type: text(),
  };
  const form: BenchmarkForm = {
    username: text(),
    password: text(),
    deviceInfo: optionText(option),
  };
  return {
    form,
    calls: [
      signIn(form),
      { call: 'Halyard.benchmarker_v2', arguments: {} },
      {
        call: 'Benchmarker.benchmark_model',
        arguments: {
          input_model_path: option.converted_model_path,
          target_device_name: option.device_name,
          target_software_version: version === undefined || version === '' ? null : version,
        },
      },
    ],
  };
}

const missing = missingTools();

describe.skipIf(missing !== null)(
  `terminal texts typed into bash${missing === null ? '' : ` (skipped: ${missing})`}`,
  () => {
    let folder: string;
    let canaries: string;

    beforeAll(() => {
      folder = mkdtempSync(path.join(tmpdir(), 'halyard-typed-'));
      canaries = path.join(folder, 'canaries');
      mkdirSync(canaries);
    });

    afterAll(() => {
      rmSync(folder, { recursive: true, force: true });
    });

    it(`hand every value of ${2 * CASES_PER_TEMPLATE} random forms to the toolkit unchanged and run nothing else (seed ${SEED})`, async () => {
      const random = seededRandom(SEED);
      let canaryCount = 0;
      const canary = () => path.join(canaries, `ran-${(canaryCount += 1)}`);
      const text = () => hostileText(random, canary);
      const trainCases = Array.from({ length: CASES_PER_TEMPLATE }, () => trainCase(random, text));
      const retrainCases = Array.from({ length: CASES_PER_TEMPLATE }, () =>
        retrainCase(random, text),
      );

      const [train, retrain] = await Promise.all([
        typeIntoBash(typedText(trainCases, oneScript(trainScript)), {
          folder,
          name: 'train',
          timeoutSeconds: 150,
        }),
        typeIntoBash(typedText(retrainCases, oneScript(retrainScript)), {
          folder,
          name: 'retrain',
          timeoutSeconds: 150,
        }),
      ]);

      for (const run of [train, retrain]) {
        expect(run.status, run.transcript.slice(-2000)).toBe(0);
        expect(run.transcript).not.toMatch(/command not found|syntax error|Traceback/);
      }
      expect(train.calls).toHaveLength(callCount(trainCases));
      expect(retrain.calls).toHaveLength(callCount(retrainCases));
      expect(mismatches(trainCases, train.calls).slice(0, 2)).toEqual([]);
      expect(mismatches(retrainCases, retrain.calls).slice(0, 2)).toEqual([]);
      expect(canaryCount).toBeGreaterThan(100);
      expect(readdirSync(canaries)).toEqual([]);
    }, 200_000);

    it(`hand every value of ${3 * CASES_PER_TEMPLATE} random compression, conversion and benchmarking forms to the toolkit unchanged and run nothing else (seed ${SEED + 1})`, async () => {
      const random = seededRandom(SEED + 1);
      let canaryCount = 0;
      const canary = () => path.join(canaries, `task-ran-${(canaryCount += 1)}`);
      const text = () => hostileText(random, canary);
      const make = <Form>(build: (r: () => number, t: () => string) => Case<Form>) =>
        Array.from({ length: CASES_PER_TEMPLATE }, () => build(random, text));
      const compressCases = make(compressCase);
      const convertCases = make(convertCase);
      const benchmarkCases = make(benchmarkCase);

      const runs = await Promise.all([
        typeIntoBash(typedText(compressCases, compressGenerator), {
          folder,
          name: 'compress',
          timeoutSeconds: 150,
        }),
        typeIntoBash(typedText(convertCases, oneScript(convertScript)), {
          folder,
          name: 'convert',
          timeoutSeconds: 150,
        }),
        typeIntoBash(typedText(benchmarkCases, oneScript(benchmarkScript)), {
          folder,
          name: 'benchmark',
          timeoutSeconds: 150,
        }),
      ]);
      const [compress, convert, benchmark] = runs;

      for (const run of runs) {
        expect(run.status, run.transcript.slice(-2000)).toBe(0);
        expect(run.transcript).not.toMatch(/command not found|syntax error|Traceback/);
      }
      expect(compress.calls).toHaveLength(callCount(compressCases));
      expect(convert.calls).toHaveLength(callCount(convertCases));
      expect(benchmark.calls).toHaveLength(callCount(benchmarkCases));
      expect(mismatches(compressCases, compress.calls).slice(0, 2)).toEqual([]);
      expect(mismatches(convertCases, convert.calls).slice(0, 2)).toEqual([]);
      expect(mismatches(benchmarkCases, benchmark.calls).slice(0, 2)).toEqual([]);
      expect(canaryCount).toBeGreaterThan(100);
      expect(readdirSync(canaries)).toEqual([]);
    }, 200_000);
  },
);
