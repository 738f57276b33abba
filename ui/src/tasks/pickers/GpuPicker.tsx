import Box from '@mui/material/Box';
import CircularProgress from '@mui/material/CircularProgress';
import MenuItem from '@mui/material/MenuItem';
import Typography from '@mui/material/Typography';
import type { ReactNode } from 'react';
import type { GpuListState } from './gpuList';
import {
  chosenGpusText,
  gpuFigures,
  gpuKey,
  type GpuRecord,
  gpuTitle,
  toggleGpu,
} from './gpuStatus';
import { PickerField } from './PickerField';
import { useGpuList } from './useGpuList';

export const gpusNotFoundText = 'GPUs Not Found';

export interface GpuPickerProps {
  /** The chosen GPU indices as texts, in the order chosen (the form's `gpus`). */
  value: readonly string[];
  /** Receives the whole new choice; the page re-validates `gpus` with it. */
  onChange: (gpus: string[]) => void;
  /** Shown under the box when given. */
  error?: string;
}

function Centred({ children }: { children: ReactNode }) {
  return (
    <Box
      sx={{
        height: 200,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 1,
        px: 2,
        textAlign: 'center',
      }}
    >
      {children}
    </Box>
  );
}

function GpuRow({
  gpu,
  chosen,
  onClick,
}: {
  gpu: GpuRecord;
  chosen: boolean;
  onClick: () => void;
}) {
  return (
    <MenuItem selected={chosen} onClick={onClick} sx={{ display: 'block' }}>
      <Typography noWrap>{gpuTitle(gpu)}</Typography>
      <Box sx={{ display: 'flex', gap: 2, pl: 2 }}>
        {gpuFigures(gpu).map((figure) => (
          <Typography key={figure} variant="body2" color="text.secondary">
            {figure}
          </Typography>
        ))}
      </Box>
    </MenuItem>
  );
}

function GpuMenu({
  list,
  value,
  onChange,
}: {
  list: GpuListState;
  value: readonly string[];
  onChange: (gpus: string[]) => void;
}) {
  if (list.gpus === null) {
    return (
      <Centred>
        <CircularProgress aria-label="Reading the GPUs" />
      </Centred>
    );
  }
  if (list.gpus.length === 0) {
    return (
      <Centred>
        <Typography>{gpusNotFoundText}</Typography>
        {list.problem && (
          <Typography variant="body2" color="text.secondary">
            {list.problem}
          </Typography>
        )}
      </Centred>
    );
  }
  return list.gpus.map((gpu) => (
    <GpuRow
      key={gpuKey(gpu)}
      gpu={gpu}
      chosen={value.includes(gpuKey(gpu))}
      onClick={() => onChange(toggleGpu(value, gpuKey(gpu)))}
    />
  ));
}

/** The server's GPUs, queried every two seconds through a terminal of the picker's own. */
export function GpuPicker({ value, onChange, error }: GpuPickerProps) {
  const { list, retry } = useGpuList();
  return (
    <PickerField
      label={['GPUs']}
      text={chosenGpusText(value)}
      placeholder="Choose GPUs"
      error={error}
      menuSize={{ width: 300, height: 250 }}
      onOpen={retry}
    >
      {() => <GpuMenu list={list} value={value} onChange={onChange} />}
    </PickerField>
  );
}
