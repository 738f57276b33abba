import { zodResolver } from '@hookform/resolvers/zod';
import Button from '@mui/material/Button';
import MenuItem from '@mui/material/MenuItem';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useMemo, useState } from 'react';
import { Controller, useForm, useWatch } from 'react-hook-form';
import { logFailure } from '../../bridge/errors';
import { CheckIcon } from '../../shared/widgets/icons';
import { useSettingsStore } from '../../workspace/settingsStore';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { ChoiceButtons } from '../frame/fields/ChoiceButtons';
import { FieldSection } from '../frame/fields/FieldSection';
import { useTaskHandshake } from '../frame/taskHandshake';
import { TaskFrame } from '../frame/TaskFrame';
import type { TaskRunPlan } from '../frame/useTaskRun';
import {
  applyConvertPreset,
  chooseDevice,
  chooseFramework,
  type ConvertChoices,
  type ConvertForm,
  convertFormDefaults,
  convertFormSchema,
  convertMessages,
  convertSelection,
  deviceItems,
  frameworkChoices,
  inputShapeTexts,
  wantsCalibration,
} from './form';
import type { ConvertPreset } from './preset';
import { convertScript } from './script';

function exampleCodeOf(form: ConvertForm): string {
  try {
    return convertScript.exampleCode(form);
  } catch (error) {
    logFailure('The conversion script could not be shown')(error);
    return '';
  }
}

const noChoices: ConvertChoices = { options: [], presetData: null };

/** "/main/examplecode/convert": conversions of a model for one device, one per data type. */
export function ConvertPage() {
  const config = useSettingsStore((state) => state.config);
  const defaults = useMemo(() => convertFormDefaults(config), [config]);
  const { control, reset, getValues, setValue } = useForm<ConvertForm>({
    resolver: zodResolver(convertFormSchema),
    mode: 'onChange',
    defaultValues: defaults,
  });
  const form = useWatch({ control }) as ConvertForm;
  const [choices, setChoices] = useState<ConvertChoices>(noChoices);
  const [inputShape, setInputShape] = useState<ConvertPreset['inputShape']>(null);
  const [presetApplied, setPresetApplied] = useState(false);

  useTaskHandshake('convert', (preset) => {
    const setup = applyConvertPreset(
      convertFormDefaults(useSettingsStore.getState().config),
      preset,
    );
    reset(setup.form);
    setChoices(setup.choices);
    setInputShape(preset.inputShape);
    setPresetApplied(true);
  });

  const replaceForm = (next: ConvertForm) => {
    for (const key of Object.keys(next) as (keyof ConvertForm)[]) {
      if (JSON.stringify(next[key]) !== JSON.stringify(getValues(key))) {
        setValue(key, next[key], { shouldValidate: true, shouldDirty: true });
      }
    }
  };

  const toggleDataType = (index: number) => {
    setValue(
      'dataType',
      getValues('dataType').map((entry, at) =>
        at === index ? { ...entry, value: !entry.value } : entry,
      ),
      { shouldValidate: true, shouldDirty: true },
    );
  };

  const prepareRun = (): TaskRunPlan => {
    const values = getValues();
    return {
      runs: [{ text: convertScript.terminalText(values), select: convertSelection(values) }],
    };
  };

  const frameworks = frameworkChoices(choices.options);
  const devices = deviceItems(choices.options, form.targetFramework);
  const shape = inputShapeTexts(inputShape);
  const noneChecked = !form.dataType.some((entry) => entry.value);

  return (
    <TaskFrame
      task="convert"
      runEnabled={convertFormSchema.safeParse(form).success}
      prepareRun={prepareRun}
    >
      <FieldSection title="Target model directory">
        <Typography variant="body2" sx={{ mb: 1 }}>
          Path
        </Typography>
        <TextField
          fullWidth
          disabled
          value={`GPU server:/${form.inputModelPath}`}
          slotProps={{ htmlInput: { 'aria-label': 'Path' } }}
          sx={{ mb: 2 }}
        />
        <Stack direction="row" spacing={2}>
          <TextField fullWidth disabled label="Batch" value={shape.batch} />
          <TextField fullWidth disabled label="Channel" value={shape.channel} />
          <TextField fullWidth disabled label="Input Size" value={shape.inputSize} />
        </Stack>
      </FieldSection>
      <FieldSection title="Experiment settings">
        <Stack spacing={2}>
          <FieldSection title="Target Framework" required>
            <ChoiceButtons
              label="Target Framework"
              choices={frameworks.map((framework) => framework.value)}
              value={form.targetFramework}
              labelOf={(value) => frameworks.find((f) => f.value === value)?.label ?? value}
              onChange={(framework) =>
                replaceForm(chooseFramework(getValues(), choices, framework))
              }
            />
          </FieldSection>
          <FieldSection title="Target Device" required>
            <TextField
              select
              fullWidth
              value={devices.some((item) => item.value === form.deviceInfo) ? form.deviceInfo : ''}
              onChange={(event) =>
                replaceForm(chooseDevice(getValues(), choices, event.target.value))
              }
              slotProps={{ htmlInput: { 'aria-label': 'Target Device' } }}
            >
              {devices.map((item, index) => (
                <MenuItem key={index} value={item.value}>
                  {item.label}
                </MenuItem>
              ))}
            </TextField>
          </FieldSection>
          <FieldSection title="Data Type" required>
            <Stack direction="row" spacing={1} role="group" aria-label="Data Type">
              {form.dataType.map((entry, index) => (
                <Button
                  key={entry.label}
                  variant={entry.value ? 'contained' : 'outlined'}
                  aria-pressed={entry.value}
                  startIcon={entry.value ? <CheckIcon /> : undefined}
                  onClick={() => toggleDataType(index)}
                >
                  {entry.label}
                </Button>
              ))}
            </Stack>
            {presetApplied && noneChecked && (
              <Typography variant="caption" role="alert" sx={{ color: 'error.main' }}>
                {convertMessages.noDataType}
              </Typography>
            )}
          </FieldSection>
          {wantsCalibration(form) && (
            <Controller
              name="calibrationDatasetPath"
              control={control}
              render={({ field: { ref, ...field } }) => (
                <TextField
                  {...field}
                  inputRef={ref}
                  fullWidth
                  label="Calibration Dataset path (INT8 Only)"
                  placeholder="/root/path/directory/*.npy"
                />
              )}
            />
          )}
        </Stack>
      </FieldSection>
      <ExampleCodeView code={exampleCodeOf(form)} />
    </TaskFrame>
  );
}
