// The training task's code, attached to its row of the task table.

import { TrainIcon } from '../../shared/widgets/taskIcons';
import type { ServerConnection } from '../../workspace/connection';
import type { DatasetData } from '../../workspace/datasets';
import { defineTask } from '../frame/taskDefinitions';
import { trainedModelPath } from '../frame/trainingForm';
import { applyTrainPreset, trainFormDefaults, trainFormSchema } from './form';
import { buildTrainPreset, trainPresetSchema } from './preset';
import { trainScript } from './script';

/** What the page keeps of a preset beside the form: the server's datasets. */
export interface TrainPageSetup {
  datasets: DatasetData | null;
}

const noPreset: TrainPageSetup = { datasets: null };

export const trainTask = defineTask('train', {
  icon: TrainIcon,
  preset: {
    schema: trainPresetSchema,
    build: ({ connection }: { connection: ServerConnection | null }) =>
      buildTrainPreset(connection),
  },
  form: {
    schema: trainFormSchema,
    defaults: trainFormDefaults,
    applyPreset: (defaults, preset) => {
      const { form, datasets } = applyTrainPreset(defaults, preset);
      return { form, setup: { datasets } };
    },
    initialSetup: noPreset,
  },
  script: trainScript,
  scriptName: 'training',
  runs: (form) => [
    { text: trainScript.terminalText(form), select: { path: trainedModelPath(form), task: null } },
  ],
});
