import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import { OPTIMIZERS, type OptimizerName } from '../trainingForm';

export function OptimizerField({
  value,
  onChange,
}: {
  value: OptimizerName;
  onChange: (optimizer: OptimizerName) => void;
}) {
  return (
    <TextField
      select
      fullWidth
      required
      label="Optimizer"
      value={value}
      onChange={(event) => onChange(event.target.value as OptimizerName)}
    >
      {OPTIMIZERS.map((name) => (
        <MenuItem key={name} value={name}>
          {name}
        </MenuItem>
      ))}
    </TextField>
  );
}
