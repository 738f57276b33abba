import MenuItem from '@mui/material/MenuItem';
import Typography from '@mui/material/Typography';
import { PickerField } from './PickerField';

export const emptyDatasetsText = 'Dataset folder is empty.';

/** Shown instead of the empty-folder text while the server's datasets could not be read. */
export function unreachableDatasetsText(reason: string): string {
  return `The datasets could not be read, as the server does not answer (${reason}). They are listed here once it does.`;
}

export interface DatasetPickerProps {
  /** The chosen dataset folder name (the form's `datasetPath`); empty when none. */
  value: string;
  onChange: (name: string) => void;
  /** The dataset folder names of the chosen vision task, in the server's order. */
  options: readonly string[];
  /** Shown under the box when given. */
  error?: string;
  /** Why the server's datasets could not be read; null or absent when they were. */
  unreachable?: string | null;
}

/** One of the server's dataset folders for the chosen vision task. */
export function DatasetPicker({
  value,
  onChange,
  options,
  error,
  unreachable = null,
}: DatasetPickerProps) {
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
          <Typography sx={{ px: 2, py: 1 }} role={unreachable === null ? undefined : 'alert'}>
            {unreachable === null ? emptyDatasetsText : unreachableDatasetsText(unreachable)}
          </Typography>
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
