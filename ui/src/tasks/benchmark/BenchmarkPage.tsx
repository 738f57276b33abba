import { zodResolver } from '@hookform/resolvers/zod';
import Alert from '@mui/material/Alert';
import MenuItem from '@mui/material/MenuItem';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { useMemo, useState } from 'react';
import { useForm, useWatch } from 'react-hook-form';
import { logFailure } from '../../bridge/errors';
import { useSettingsStore } from '../../workspace/settingsStore';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { FieldSection } from '../frame/fields/FieldSection';
import { useTaskHandshake } from '../frame/taskHandshake';
import { TaskFrame } from '../frame/TaskFrame';
import type { TaskRunPlan } from '../frame/useTaskRun';
import {
  applyBenchmarkOptions,
  type BenchmarkForm,
  benchmarkFormDefaults,
  benchmarkFormSchema,
  benchmarkMessages,
  benchmarkSelection,
  brandChoices,
  convertedModelText,
  readOption,
} from './form';
import type { BenchmarkOption } from './preset';
import { benchmarkScript } from './script';

function exampleCodeOf(form: BenchmarkForm): string {
  try {
    return benchmarkScript.exampleCode(form);
  } catch (error) {
    logFailure('The benchmarking script could not be shown')(error);
    return '';
  }
}

/** "/main/examplecode/benchmark": one converted model measured on the device it was made for. */
export function BenchmarkPage() {
  const config = useSettingsStore((state) => state.config);
  const defaults = useMemo(() => benchmarkFormDefaults(config), [config]);
  const { control, reset, getValues, setValue } = useForm<BenchmarkForm>({
    resolver: zodResolver(benchmarkFormSchema),
    mode: 'onChange',
    defaultValues: defaults,
  });
  const form = useWatch({ control }) as BenchmarkForm;
  const [options, setOptions] = useState<readonly BenchmarkOption[]>([]);

  useTaskHandshake('benchmark', (preset) => {
    setOptions(preset.benchmarkOptions);
    reset(
      applyBenchmarkOptions(
        benchmarkFormDefaults(useSettingsStore.getState().config),
        preset.benchmarkOptions,
      ),
    );
  });

  const prepareRun = (): TaskRunPlan => {
    const values = getValues();
    const option = readOption(values.deviceInfo);
    if (option === null) throw new Error(benchmarkMessages.noOption);
    return {
      runs: [{ text: benchmarkScript.terminalText(values), select: benchmarkSelection(option) }],
    };
  };

  const brands = brandChoices(options);

  return (
    <TaskFrame
      task="benchmark"
      runEnabled={options.length > 0 && benchmarkFormSchema.safeParse(form).success}
      prepareRun={prepareRun}
    >
      <FieldSection title="Target model directory">
        <TextField
          fullWidth
          disabled
          value={convertedModelText(form.deviceInfo)}
          slotProps={{ htmlInput: { 'aria-label': 'Target model directory' } }}
        />
      </FieldSection>
      <FieldSection title="Experiment settings">
        {brands.length === 0 ? (
          <Alert severity="info" data-testid="no-benchmark-option">
            {benchmarkMessages.noOption}
          </Alert>
        ) : (
          <FieldSection title="Target Device" required>
            <Stack direction="row" spacing={2} useFlexGap sx={{ flexWrap: 'wrap' }}>
              {brands.map(({ brand, items }) => (
                <TextField
                  key={brand}
                  select
                  label={brand}
                  value={
                    items.some((item) => item.value === form.deviceInfo) ? form.deviceInfo : ''
                  }
                  onChange={(event) =>
                    setValue('deviceInfo', event.target.value, {
                      shouldValidate: true,
                      shouldDirty: true,
                    })
                  }
                  sx={{ minWidth: 240 }}
                >
                  {items.map((item) => (
                    <MenuItem key={item.value} value={item.value}>
                      {item.label}
                    </MenuItem>
                  ))}
                </TextField>
              ))}
            </Stack>
          </FieldSection>
        )}
      </FieldSection>
      <ExampleCodeView code={exampleCodeOf(form)} />
    </TaskFrame>
  );
}
