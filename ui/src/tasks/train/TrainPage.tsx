import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { useRef, useState } from 'react';
import { Controller } from 'react-hook-form';
import { reasonOf } from '../../bridge/errors';
import { palette } from '../../shared/widgets/palette';
import { useServerConnection } from '../../workspace/connectionContext';
import { getContents } from '../../workspace/jupyterClient';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { ExperimentSettings } from '../frame/fields/ExperimentSettings';
import { FieldSection } from '../frame/fields/FieldSection';
import { NumberField } from '../frame/fields/NumberField';
import { OptimizerField } from '../frame/fields/OptimizerField';
import { TaskFrame } from '../frame/TaskFrame';
import { useTaskPage } from '../frame/useTaskPage';
import { DatasetPicker } from '../pickers/DatasetPicker';
import { GpuPicker } from '../pickers/GpuPicker';
import { useFreshGpuStatus } from '../pickers/useFreshGpuStatus';
import { trainTask } from './definition';
import { useServerDatasets } from './useServerDatasets';
import {
  applyModelChange,
  applyTaskChange,
  datasetsOfTask,
  differsFromDefaults,
  judgeOutputName,
  type ListingOutcome,
  outputNameMessages,
  outputNameRunError,
  outputNameUncheckableText,
  type OutputNameState,
  trainedModelsFolder,
  type TrainForm,
} from './form';

/** "/main/examplecode/train": a new training of a model on one of the server's datasets. */
export function TrainPage() {
  const connection = useServerConnection();
  const [nameState, setNameState] = useState<OutputNameState>('unchecked');
  const nameField = useRef<HTMLInputElement | null>(null);

  useFreshGpuStatus();

  const page = useTaskPage(trainTask, {
    onPreset: () => setNameState('unchecked'),
    checkRun: () => {
      const refusal = outputNameRunError(nameState);
      if (refusal === null) return;
      setError('outputModelName', { type: 'unchecked', message: refusal });
      nameField.current?.scrollIntoView({ behavior: 'smooth', block: 'center' });
      throw new Error(refusal);
    },
  });
  const { form, defaults } = page;
  const serverDatasets = useServerDatasets(page.setup.datasets);
  const { control, getValues, setValue, setError, clearErrors, trigger, formState } = page.methods;

  const replaceForm = (next: TrainForm) => {
    for (const key of Object.keys(next) as (keyof TrainForm)[]) {
      if (JSON.stringify(next[key]) !== JSON.stringify(getValues(key))) {
        setValue(key, next[key], { shouldValidate: true, shouldDirty: true });
      }
    }
  };

  const checkName = async () => {
    const name = getValues('outputModelName');
    let outcome: ListingOutcome;
    try {
      const folder = await getContents({
        connection,
        path: trainedModelsFolder(getValues('projectPath')),
      });
      outcome = { ok: true, entries: Array.isArray(folder.content) ? folder.content : [] };
    } catch (error) {
      outcome = { ok: false, error };
    }
    const verdict = judgeOutputName(name, outcome);
    if (verdict === null) {
      setError('outputModelName', {
        type: 'unchecked',
        message: outputNameUncheckableText(outcome.ok ? '' : reasonOf(outcome.error)),
      });
      return;
    }
    setNameState(verdict);
    if (verdict === 'duplicate') {
      setError('outputModelName', { type: 'duplicate', message: outputNameMessages.duplicate });
    } else {
      clearErrors('outputModelName');
      // The refusal of an earlier Run marked the form invalid; only validating it again lifts that.
      await trigger();
    }
  };

  return (
    <TaskFrame {...page.frame} runEnabled={formState.isValid}>
      <FieldSection title="Output model name">
        <Stack direction="row" spacing={1.5} sx={{ alignItems: 'flex-start' }}>
          <Controller
            name="outputModelName"
            control={control}
            render={({ field: { ref, onChange, ...field }, fieldState }) => (
              <TextField
                {...field}
                inputRef={(element: HTMLInputElement | null) => {
                  ref(element);
                  nameField.current = element;
                }}
                fullWidth
                label="Name *"
                placeholder="Set your model name"
                onChange={(event) => {
                  setNameState('unchecked');
                  onChange(event);
                }}
                error={fieldState.invalid}
                helperText={
                  fieldState.error?.message ??
                  (nameState === 'free' ? outputNameMessages.free : undefined)
                }
                sx={
                  nameState === 'free' && !fieldState.invalid
                    ? {
                        '& .MuiOutlinedInput-notchedOutline': {
                          borderColor: palette.primary.default,
                        },
                      }
                    : undefined
                }
              />
            )}
          />
          <Button
            variant="outlined"
            sx={{ flexShrink: 0, height: 56 }}
            disabled={!differsFromDefaults(form, defaults)}
            onClick={() => void checkName()}
          >
            Check for Validity
          </Button>
        </Stack>
      </FieldSection>
      <ExperimentSettings
        task={form.task}
        modelName={form.modelName}
        onTask={(task) => replaceForm(applyTaskChange(getValues(), task))}
        onModel={(model) => replaceForm(applyModelChange(getValues(), model))}
      />
      <Box sx={{ mb: 3 }}>
        <DatasetPicker
          value={form.datasetPath}
          options={datasetsOfTask(serverDatasets.datasets, form.task)}
          unreachable={serverDatasets.unreachable}
          onChange={(name) =>
            setValue('datasetPath', name, { shouldValidate: true, shouldDirty: true })
          }
        />
      </Box>
      <Stack direction="row" spacing={2} sx={{ mb: 3 }}>
        <NumberField name="imageSize" control={control} label="Image Size *" placeholder="512" />
        <NumberField name="batchSize" control={control} label="Batch Size *" placeholder="16" />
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
          label="Learning Rate"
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
