import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import { Tooltip } from './Tooltip';
import type { ReactNode } from 'react';
import { statusDisplay } from '../vocabulary';
import { DeleteIcon, ErrorLogIcon } from './icons';
import { StatusDot } from './StatusDot';

function RoundButton({
  title,
  onClick,
  children,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <Tooltip title={title} followCursor>
      <IconButton aria-label={title} onClick={onClick} sx={{ width: 24, height: 24, p: 0 }}>
        {children}
      </IconButton>
    </Tooltip>
  );
}

/** A task's status, with its error log and delete buttons where the caller offers them. */
export function StatusChip({
  status,
  onError,
  onDelete,
}: {
  status: string | undefined;
  onError?: () => void;
  onDelete?: () => void;
}) {
  const display = statusDisplay(status);
  return (
    <Box sx={{ display: 'inline-flex', alignItems: 'center', gap: 0.5 }}>
      <Chip
        variant="outlined"
        size="small"
        icon={display && <StatusDot colour={display.colour} />}
        label={display?.text ?? status ?? ''}
        sx={{ '& .MuiChip-icon': { ml: 1 } }}
      />
      {status === 'error' && (
        <RoundButton title="Error Log" onClick={() => onError?.()}>
          <ErrorLogIcon sx={{ fontSize: 16 }} />
        </RoundButton>
      )}
      {onDelete && (
        <RoundButton title="Delete" onClick={onDelete}>
          <DeleteIcon sx={{ fontSize: 16 }} />
        </RoundButton>
      )}
    </Box>
  );
}
