// The conversion task's code, attached to its row of the task table.

import { ConvertMarkIcon } from '../../shared/widgets/icons';
import type { ModelInfo } from '../../workspace/selection';
import { contentsPathOf } from '../frame/outputFolders';
import { defineTask } from '../frame/taskDefinitions';
import {
  applyConvertPreset,
  type ConvertChoices,
  convertFormDefaults,
  convertFormSchema,
  convertSelection,
  conversions,
} from './form';
import {
  buildConvertPreset,
  type ConvertPreset,
  type ConvertPresetData,
  convertPresetSchema,
} from './preset';
import { convertScript } from './script';

/** What the page keeps of a preset beside the form. */
export interface ConvertPageSetup {
  /** The frameworks and devices the server offers, and the device asked for. */
  choices: ConvertChoices;
  inputShape: ConvertPreset['inputShape'];
  /** A preset has come: from then on an empty data-type choice is pointed out. */
  presetApplied: boolean;
}

const noPreset: ConvertPageSetup = {
  choices: { options: [], presetData: null },
  inputShape: null,
  presetApplied: false,
};

export const convertTask = defineTask('convert', {
  icon: ConvertMarkIcon,
  preset: {
    schema: convertPresetSchema,
    build: ({
      modelInfo,
      convertPresetData,
    }: {
      modelInfo: ModelInfo | undefined;
      convertPresetData: ConvertPresetData | null;
    }) => buildConvertPreset(modelInfo, convertPresetData),
  },
  form: {
    schema: convertFormSchema,
    defaults: convertFormDefaults,
    applyPreset: (defaults, preset) => {
      const { form, choices } = applyConvertPreset(defaults, preset);
      return { form, setup: { choices, inputShape: preset.inputShape, presetApplied: true } };
    },
    initialSetup: noPreset,
  },
  script: convertScript,
  scriptName: 'conversion',
  runs: (form) => [
    {
      text: convertScript.terminalText(form),
      select: convertSelection(form),
      outputFolders: conversions(form).map((conversion) => contentsPathOf(conversion.outputDir)),
    },
  ],
  takenOutputHint:
    'Existing conversions are kept: uncheck their data types, or delete them in the main window first.',
});
