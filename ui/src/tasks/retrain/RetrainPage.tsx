import { zodResolver } from '@hookform/resolvers/zod';
import Box from '@mui/material/Box';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { useMemo, useState } from 'react';
import { useForm, useWatch } from 'react-hook-form';
import { logFailure } from '../../bridge/errors';
import { useSettingsStore } from '../../workspace/settingsStore';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { ExperimentSettings } from '../frame/fields/ExperimentSettings';
import { FieldSection } from '../frame/fields/FieldSection';
import { NumberField } from '../frame/fields/NumberField';
import { OptimizerField } from '../frame/fields/OptimizerField';
import { useTaskHandshake } from '../frame/taskHandshake';
import { TaskFrame } from '../frame/TaskFrame';
import { trainedModelPath } from '../frame/trainingForm';
import { GpuPicker } from '../pickers/GpuPicker';
import {
  applyRetrainPreset,
  type RetrainForm,
  retrainFormDefaults,
  retrainFormSchema,
  retrainSavedDirectory,
} from './form';
import { retrainScript } from './script';

function exampleCodeOf(form: RetrainForm): string {
  try {
    return retrainScript.exampleCode(form);
  } catch (error) {
    logFailure('The retraining script could not be shown')(error);
    return '';
  }
}

/** "/main/examplecode/retrain": training again, from a compressed model the main window chose. */
export function RetrainPage() {
  const config = useSettingsStore((state) => state.config);
  const defaults = useMemo(() => retrainFormDefaults(config), [config]);
  const { control, reset, getValues, setValue, formState } = useForm<RetrainForm>({
    resolver: zodResolver(retrainFormSchema),
    mode: 'onChange',
    defaultValues: defaults,
  });
  const form = useWatch({ control }) as RetrainForm;
  const [inputModelPath, setInputModelPath] = useState<string | null>(null);

  useTaskHandshake('retrain', (preset) => {
    const setup = applyRetrainPreset(
      retrainFormDefaults(useSettingsStore.getState().config),
      preset,
    );
    reset(setup.form);
    setInputModelPath(setup.inputModelPath);
  });

  const prepareRun = () => {
    const values = getValues();
    return {
      runs: [
        {
          text: retrainScript.terminalText(values),
          select: { path: trainedModelPath(values), task: null },
        },
      ],
    };
  };

  return (
    <TaskFrame task="retrain" runEnabled={formState.isValid} prepareRun={prepareRun}>
      <FieldSection title="Model saved directory">
        <TextField
          fullWidth
          disabled
          value={retrainSavedDirectory(inputModelPath, form.outputModelName)}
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
      <ExampleCodeView code={exampleCodeOf(form)} />
    </TaskFrame>
  );
}
