import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import MenuItem from '@mui/material/MenuItem';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { ExampleCodeView } from '../exampleCode/ExampleCodeView';
import { FieldSection } from '../frame/fields/FieldSection';
import { TaskFrame } from '../frame/TaskFrame';
import { useTaskPage } from '../frame/useTaskPage';
import { benchmarkTask } from './definition';
import { benchmarkFormSchema, benchmarkMessages, brandChoices, convertedModelText } from './form';

/** What an unchosen brand's field shows. */
const NO_DEVICE_CHOSEN = 'Choose a device';

/** "/main/examplecode/benchmark": one converted model measured on the device it was made for. */
export function BenchmarkPage() {
  const page = useTaskPage(benchmarkTask);
  const { form, setup } = page;
  const { setValue } = page.methods;
  const brands = brandChoices(setup.options);

  return (
    <TaskFrame
      {...page.frame}
      runEnabled={setup.options.length > 0 && benchmarkFormSchema.safeParse(form).success}
    >
      <FieldSection title="Target model directory">
        <TextField
          fullWidth
          disabled
          value={convertedModelText(form.deviceInfo)}
          title={convertedModelText(form.deviceInfo)}
          slotProps={{
            htmlInput: {
              'aria-label': 'Target model directory',
              // A long path loses its beginning, not the file name that tells conversions apart.
              style: { direction: 'rtl', textAlign: 'left', textOverflow: 'ellipsis' },
            },
          }}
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
                  // The brand stays a label above the field: inside it, it would read as a choice.
                  slotProps={{
                    inputLabel: { shrink: true },
                    select: {
                      displayEmpty: true,
                      renderValue: (value) =>
                        value === '' ? (
                          <Box component="span" sx={{ color: 'text.disabled' }}>
                            {NO_DEVICE_CHOSEN}
                          </Box>
                        ) : (
                          items.find((item) => item.value === value)?.label
                        ),
                    },
                  }}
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
      <ExampleCodeView code={page.exampleCode} />
    </TaskFrame>
  );
}
