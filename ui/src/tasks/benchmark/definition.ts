// The benchmarking task's code, attached to its row of the task table.

import { BenchmarkMarkIcon } from '../../shared/widgets/icons';
import type { FolderRecord } from '../../workspace/selection';
import { defineTask } from '../frame/taskDefinitions';
import {
  applyBenchmarkOptions,
  benchmarkFormDefaults,
  benchmarkFormSchema,
  benchmarkMessages,
  benchmarkSelection,
  readOption,
} from './form';
import { type BenchmarkOption, benchmarkPresetSchema, buildBenchmarkPreset } from './preset';
import { benchmarkScript } from './script';

/** What the page keeps of a preset beside the form: the converted models to choose from. */
export interface BenchmarkPageSetup {
  options: readonly BenchmarkOption[];
}

const noPreset: BenchmarkPageSetup = { options: [] };

export const benchmarkTask = defineTask('benchmark', {
  icon: BenchmarkMarkIcon,
  preset: {
    schema: benchmarkPresetSchema,
    build: ({ convertInfo }: { convertInfo: readonly FolderRecord[] | undefined }) =>
      buildBenchmarkPreset(convertInfo),
  },
  form: {
    schema: benchmarkFormSchema,
    defaults: benchmarkFormDefaults,
    applyPreset: (defaults, preset) => ({
      form: applyBenchmarkOptions(defaults, preset.benchmarkOptions),
      setup: { options: preset.benchmarkOptions },
    }),
    initialSetup: noPreset,
  },
  script: benchmarkScript,
  scriptName: 'benchmarking',
  runs: (form) => {
    const option = readOption(form.deviceInfo);
    if (option === null) throw new Error(benchmarkMessages.noOption);
    return [{ text: benchmarkScript.terminalText(form), select: benchmarkSelection(option) }];
  },
});
