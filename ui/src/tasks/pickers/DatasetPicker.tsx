import MenuItem from '@mui/material/MenuItem';
import Typography from '@mui/material/Typography';
import { PickerField } from './PickerField';

export const emptyDatasetsText = 'Dataset folder is empty.';

export interface DatasetPickerProps {
  /** The chosen dataset folder name (the form's `datasetPath`); empty when none. */
  value: string;
  onChange: (name: string) => void;
  /** The dataset folder names of the chosen vision task, in the server's order. */
  options: readonly string[];
  /** Shown under the box when given. */
  error?: string;
}

/** One of the server's dataset folders for the chosen vision task. */
export function DatasetPicker({ value, onChange, options, error }: DatasetPickerProps) {
  return (
    <PickerField
      label={['Dataset', 'Directory *']}
      text={value}
      placeholder="Choose Dataset"
      error={error}
      menuSize={{ width: '77vw', maxHeight: 200 }}
    >
      {(close) =>
        options.length === 0 ? (
          <Typography sx={{ px: 2, py: 1 }}>{emptyDatasetsText}</Typography>
        ) : (
          options.map((name) => (
            <MenuItem
              key={name}
              selected={name === value}
              onClick={() => {
                onChange(name);
                close();
              }}
            >
              <Typography noWrap>{name}</Typography>
            </MenuItem>
          ))
        )
      }
    </PickerField>
  );
}
