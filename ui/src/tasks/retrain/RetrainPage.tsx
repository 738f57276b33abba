import Box from '@mui/material/Box';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { useRef } from 'react';
import { logFailure } from '../../bridge/errors';
import { useServerConnection } from '../../workspace/connectionContext';
import { getContents } from '../../workspace/jupyterClient';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { ExperimentSettings } from '../frame/fields/ExperimentSettings';
import { FieldSection } from '../frame/fields/FieldSection';
import { NumberField } from '../frame/fields/NumberField';
import { OptimizerField } from '../frame/fields/OptimizerField';
import { nextFreeName } from '../frame/outputFolders';
import { TaskFrame } from '../frame/TaskFrame';
import { useTaskPage } from '../frame/useTaskPage';
import { GpuPicker } from '../pickers/GpuPicker';
import { retrainTask } from './definition';
import { TRAINED_MODELS } from '../../shared/vocabulary';
import { retrainSavedDirectory } from './form';

/** "/main/examplecode/retrain": training again, from a compressed model the main window chose. */
export function RetrainPage() {
  const connection = useServerConnection();
  const presets = useRef(0);
  const page = useTaskPage(retrainTask, {
    // The page has no name field: a taken output name is replaced by the next free one before
    // Run, so a second retraining of a model neither fails nor touches the first one's results.
    onPreset: () => {
      const preset = ++presets.current;
      const base = page.methods.getValues('outputModelName');
      if (base === '') return;
      const folder = `${page.methods.getValues('projectPath')}/${TRAINED_MODELS}`;
      getContents({ connection, path: folder })
        .then((listing) => {
          if (preset !== presets.current) return;
          const taken = new Set(
            (Array.isArray(listing.content) ? listing.content : [])
              .filter((entry) => entry.type === 'directory')
              .map((entry) => entry.name),
          );
          page.methods.setValue('outputModelName', nextFreeName(base, taken), {
            shouldValidate: true,
          });
        })
        // Left as it is, the name is checked again when Run is pressed.
        .catch(logFailure('Reading the trained models for a free name failed'));
    },
  });
  const { form } = page;
  const { control, setValue, formState } = page.methods;

  return (
    <TaskFrame {...page.frame} runEnabled={formState.isValid}>
      <FieldSection title="Model saved directory">
        <TextField
          fullWidth
          disabled
          value={retrainSavedDirectory(page.setup.inputModelPath, form.outputModelName)}
          slotProps={{ htmlInput: { 'aria-label': 'Model saved directory' } }}
        />
      </FieldSection>
      <ExperimentSettings
        task={form.task}
        modelName={form.modelName}
        disabled
        onTask={() => undefined}
        onModel={() => undefined}
      />
      <Stack direction="row" spacing={2} sx={{ mb: 3 }}>
        <TextField
          fullWidth
          disabled
          label="Dataset path *"
          placeholder="Dataset path"
          value={form.datasetPath}
        />
        <TextField fullWidth disabled label="Image Size *" value={form.imageSize} />
        <NumberField name="batchSize" control={control} label="Batch size *" placeholder="16" />
        <NumberField name="epochs" control={control} label="Epochs *" placeholder="30" />
      </Stack>
      <Stack direction="row" spacing={2} sx={{ mb: 3, alignItems: 'flex-start' }}>
        <OptimizerField
          value={form.optimizer}
          onChange={(optimizer) => setValue('optimizer', optimizer, { shouldValidate: true })}
        />
        <NumberField
          name="learningRate"
          control={control}
          label="Learning rate"
          placeholder="Optional"
        />
        <Box sx={{ width: '100%' }}>
          <GpuPicker
            value={form.gpus}
            onChange={(gpus) => setValue('gpus', gpus, { shouldValidate: true, shouldDirty: true })}
          />
        </Box>
      </Stack>
      <ExampleCodeView code={page.exampleCode} />
    </TaskFrame>
  );
}
