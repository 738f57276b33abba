// The retraining task's code, attached to its row of the task table.

import { RetrainIcon } from '../../shared/widgets/taskIcons';
import { defineTask } from '../frame/taskDefinitions';
import { trainedModelPath } from '../frame/trainingForm';
import { applyRetrainPreset, retrainFormDefaults, retrainFormSchema } from './form';
import { buildRetrainPreset, type RetrainPreset, retrainPresetSchema } from './preset';
import { retrainScript } from './script';

/** What the page keeps of a preset beside the form: the trained file that was compressed. */
export interface RetrainPageSetup {
  inputModelPath: string | null;
}

const noPreset: RetrainPageSetup = { inputModelPath: null };

export const retrainTask = defineTask('retrain', {
  icon: RetrainIcon,
  preset: {
    schema: retrainPresetSchema,
    build: ({
      selectedCompressInfo,
    }: {
      selectedCompressInfo: RetrainPreset['selectedCompressedData'];
    }) => buildRetrainPreset(selectedCompressInfo),
  },
  form: {
    schema: retrainFormSchema,
    defaults: retrainFormDefaults,
    applyPreset: (defaults, preset) => {
      const { form, inputModelPath } = applyRetrainPreset(defaults, preset);
      return { form, setup: { inputModelPath } };
    },
    initialSetup: noPreset,
  },
  script: retrainScript,
  scriptName: 'retraining',
  runs: (form) => [
    {
      text: retrainScript.terminalText(form),
      select: { path: trainedModelPath(form), task: null },
      outputFolders: [trainedModelPath(form)],
    },
  ],
  takenOutputHint: 'Open Retrain again from the main window to get the next free name.',
});
