import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import { shownOption } from './chartData';

/** A borderless drop-down; a value that is not an option shows the first option. */
export function ChoiceMenu({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly string[];
  value: string | null;
  onChange: (value: string) => void;
}) {
  const shown = shownOption(options, value) ?? '';
  return (
    <Select
      variant="standard"
      disableUnderline
      value={shown}
      onChange={(event) => onChange(event.target.value)}
      inputProps={{ 'aria-label': label }}
      sx={{ minWidth: 160, fontSize: 14, '& .MuiSelect-select': { py: 0.5 } }}
    >
      {options.map((option) => (
        <MenuItem key={option} value={option}>
          {option}
        </MenuItem>
      ))}
    </Select>
  );
}
