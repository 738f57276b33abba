// The compression task's code, attached to its row of the task table.

import { CompressIcon } from '../../shared/widgets/taskIcons';
import type { ModelInfo } from '../../workspace/selection';
import { contentsPathOf } from '../frame/outputFolders';
import { defineTask } from '../frame/taskDefinitions';
import {
  applyCompressPreset,
  compressionSelection,
  compressFormDefaults,
  compressFormSchema,
} from './form';
import { buildCompressPreset, compressPresetSchema } from './preset';
import { compressScript } from './script';

export const compressTask = defineTask('compress', {
  icon: CompressIcon,
  preset: {
    schema: compressPresetSchema,
    build: ({ modelInfo }: { modelInfo: ModelInfo | undefined }) => buildCompressPreset(modelInfo),
  },
  form: {
    schema: compressFormSchema,
    defaults: compressFormDefaults,
    applyPreset: (defaults, preset) => ({
      form: applyCompressPreset(defaults, preset),
      setup: null,
    }),
    initialSetup: null,
  },
  script: compressScript,
  scriptName: 'compression',
  // One run per ratio typed, each in a terminal of its own.
  runs: (form) =>
    compressScript.terminalTexts(form).map(({ run, text }) => ({
      text,
      select: compressionSelection(run),
      outputFolders: [contentsPathOf(run.outputDir)],
    })),
  takenOutputHint:
    'Existing compressions are kept: change or remove their ratios, or delete them in the main window first.',
});
