import Button from '@mui/material/Button';
import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useMemo, useState } from 'react';
import { DialogFrame } from '../../shared/widgets/DialogFrame';
import { palette } from '../../shared/widgets/palette';
import type { ConvertPresetData } from '../../tasks/convert/preset';
import type { AvailableOption } from '../../workspace/resultRecords';
import { benchmarkDeviceOptions } from './deviceOptions';

/**
 * Benchmarking needs a converted model: the user picks the device to convert for, and the
 * conversion window opens with it.
 */
export function BenchmarkDeviceDialog({
  open,
  availableOptions,
  onClose,
  onChoose,
}: {
  open: boolean;
  availableOptions: AvailableOption[] | undefined;
  onClose: () => void;
  onChoose: (device: ConvertPresetData) => void;
}) {
  const options = useMemo(() => benchmarkDeviceOptions(availableOptions), [availableOptions]);
  // The first option is chosen whenever the options change and whenever the dialog closes.
  const [choice, setChoice] = useState({ options, index: 0 });
  if (choice.options !== options) setChoice({ options, index: 0 });
  const chosen = options[choice.index] ?? options[0];

  const close = () => {
    setChoice({ options, index: 0 });
    onClose();
  };
  const confirm = () => {
    if (!chosen) return;
    onChoose(chosen.value);
    close();
  };

  return (
    <DialogFrame
      open={open}
      title="Benchmark your model"
      titleColour={palette.white}
      onClose={close}
      onSubmit={confirm}
      smallClose
      actions={
        <Button type="submit" variant="contained">
          OK
        </Button>
      }
    >
      <Typography sx={{ fontSize: 14, whiteSpace: 'pre-line', mb: 2 }}>
        {'You need to convert the model first, if you want to benchmark your model.\n\n' +
          '✅ Choose the device you would like to benchmark.\n' +
          '✅ Please choose the name of device and software version.'}
      </Typography>
      <TextField
        select
        fullWidth
        size="small"
        label="Device"
        value={chosen ? String(choice.index) : ''}
        onChange={(event) => setChoice({ options, index: Number(event.target.value) })}
        disabled={options.length === 0}
      >
        {options.map((option, index) => (
          <MenuItem
            key={`${option.value.target_framework}/${option.value.device_name}/${option.value.software_version ?? ''}`}
            value={String(index)}
          >
            {option.label}
          </MenuItem>
        ))}
      </TextField>
    </DialogFrame>
  );
}
