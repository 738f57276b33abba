// Property: whatever the text fields of the training and retraining forms hold, the text typed
// into a server terminal hands every value to the toolkit unchanged and runs nothing else. The
// terminal texts go into a real interactive bash under a pseudo-terminal, with the simulator's
// toolkit stand-in recording what it receives.

import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { VISION_TASKS, visionTaskLabels } from '../shared/vocabulary';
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

/** The exact terminal text of the first cases, then the others' scripts many to a text. */
function typedText<Form>(
  cases: readonly Case<Form>[],
  generator: { script: (form: Form) => string; terminalText: (form: Form) => string },
): string {
  const single = cases.slice(0, SINGLE_CASES).map(({ form }) => generator.terminalText(form));
  const batches: string[] = [];
  for (let start = SINGLE_CASES; start < cases.length; start += CASES_PER_BATCH) {
    const batch = cases.slice(start, start + CASES_PER_BATCH);
    batches.push(terminalText(batch.map(({ form }) => generator.script(form)).join('')));
  }
  return [...single, ...batches].join('');
}

/** The first cases whose calls differ from what they should be, with the form that made them. */
function mismatches<Form>(cases: readonly Case<Form>[], calls: readonly ToolkitCall[]) {
  const perCase = cases[0].calls.length;
  return cases.flatMap(({ form, calls: expected }, index) => {
    const received = calls.slice(index * perCase, (index + 1) * perCase);
    return JSON.stringify(received) === JSON.stringify(expected)
      ? []
      : [{ index, form, expected, received }];
  });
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
        typeIntoBash(typedText(trainCases, trainScript), {
          folder,
          name: 'train',
          timeoutSeconds: 150,
        }),
        typeIntoBash(typedText(retrainCases, retrainScript), {
          folder,
          name: 'retrain',
          timeoutSeconds: 150,
        }),
      ]);

      for (const run of [train, retrain]) {
        expect(run.status, run.transcript.slice(-2000)).toBe(0);
        expect(run.transcript).not.toMatch(/command not found|syntax error|Traceback/);
      }
      expect(train.calls).toHaveLength(trainCases.length * trainCases[0].calls.length);
      expect(retrain.calls).toHaveLength(retrainCases.length * retrainCases[0].calls.length);
      expect(mismatches(trainCases, train.calls).slice(0, 2)).toEqual([]);
      expect(mismatches(retrainCases, retrain.calls).slice(0, 2)).toEqual([]);
      expect(canaryCount).toBeGreaterThan(100);
      expect(readdirSync(canaries)).toEqual([]);
    }, 200_000);
  },
);
