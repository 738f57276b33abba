import Button from '@mui/material/Button';
import MenuItem from '@mui/material/MenuItem';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { Controller } from 'react-hook-form';
import { CheckIcon } from '../../shared/widgets/icons';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { ChoiceButtons } from '../frame/fields/ChoiceButtons';
import { FieldSection } from '../frame/fields/FieldSection';
import { TaskFrame } from '../frame/TaskFrame';
import { useTaskPage } from '../frame/useTaskPage';
import { convertTask } from './definition';
import {
  chooseDevice,
  chooseFramework,
  type ConvertForm,
  convertFormSchema,
  convertMessages,
  deviceItems,
  frameworkChoices,
  inputShapeTexts,
  wantsCalibration,
} from './form';

/** "/main/examplecode/convert": conversions of a model for one device, one per data type. */
export function ConvertPage() {
  const page = useTaskPage(convertTask);
  const { form } = page;
  const { choices, inputShape, presetApplied } = page.setup;
  const { control, getValues, setValue } = page.methods;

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

  const frameworks = frameworkChoices(choices.options);
  const devices = deviceItems(choices.options, form.targetFramework);
  const shape = inputShapeTexts(inputShape);
  const noneChecked = !form.dataType.some((entry) => entry.value);

  return (
    <TaskFrame {...page.frame} runEnabled={convertFormSchema.safeParse(form).success}>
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
      <ExampleCodeView code={page.exampleCode} />
    </TaskFrame>
  );
}
