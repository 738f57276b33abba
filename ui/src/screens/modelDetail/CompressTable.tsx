import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import { Tooltip } from '../../shared/widgets/Tooltip';
import Typography from '@mui/material/Typography';
import { useState } from 'react';
import { statusDisplay } from '../../shared/vocabulary';
import { ErrorLogIcon } from '../../shared/widgets/icons';
import { palette, withOpacity } from '../../shared/widgets/palette';
import { StatusDot } from '../../shared/widgets/StatusDot';
import { RetrainIcon } from '../../shared/widgets/taskIcons';
import type { FolderRecord } from '../../workspace/selection';
import { type CompressRow, compressRows } from './compressRows';

function NameCell({
  row,
  onRetrain,
  onErrorLog,
}: {
  row: CompressRow;
  onRetrain: (record: FolderRecord) => void;
  onErrorLog: (record: FolderRecord) => void;
}) {
  const [overButton, setOverButton] = useState(false);
  const display = statusDisplay(row.status);
  const buttonTitle = row.action === 'errorLog' ? 'Error Log' : 'Retrain';
  const { record } = row;
  return (
    <Tooltip title={overButton ? buttonTitle : row.path} placement="top" followCursor>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
        {display && <StatusDot colour={display.colour} />}
        <Typography
          noWrap
          sx={{
            fontSize: 14,
            minWidth: 0,
            color: row.selected ? palette.white : palette.primary.default,
            fontWeight: row.selected ? 600 : 400,
          }}
        >
          {row.name}
        </Typography>
        {row.action && record && (
          <IconButton
            aria-label={buttonTitle}
            onMouseEnter={() => setOverButton(true)}
            onMouseLeave={() => setOverButton(false)}
            onClick={(event) => {
              // Not a click on the row.
              event.stopPropagation();
              if (row.action === 'errorLog') onErrorLog(record);
              else onRetrain(record);
            }}
            sx={{
              width: 24,
              height: 24,
              p: 0,
              flexShrink: 0,
              border: `1px solid ${withOpacity(palette.white, 30)}`,
            }}
          >
            {row.action === 'errorLog' ? (
              <ErrorLogIcon sx={{ fontSize: 14, color: palette.negative.default }} />
            ) : (
              <RetrainIcon sx={{ fontSize: 14 }} />
            )}
          </IconButton>
        )}
      </Box>
    </Tooltip>
  );
}

const headCell = { fontSize: 13, color: palette.gray[700], whiteSpace: 'nowrap' } as const;

/** The compressions made from the selected model's source, under the row of the source itself. */
export function CompressTable({
  compressInfo,
  selectedPath,
  onRowClick,
  onRetrain,
  onErrorLog,
}: {
  compressInfo: FolderRecord[];
  selectedPath: string;
  onRowClick: (path: string) => void;
  onRetrain: (record: FolderRecord) => void;
  onErrorLog: (record: FolderRecord) => void;
}) {
  const rows = compressRows(compressInfo, selectedPath);
  return (
    <Table size="small" data-testid="compress-table" sx={{ tableLayout: 'fixed' }}>
      <TableHead>
        <TableRow>
          <TableCell sx={{ width: '40%' }} />
          <TableCell sx={headCell}>Model Size(MB)</TableCell>
          <TableCell sx={headCell}>FLOPs (M)</TableCell>
          <TableCell sx={headCell}>Parameters (M)</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {rows.map((row) => (
          <TableRow
            key={row.key}
            hover
            selected={row.selected}
            aria-selected={row.selected}
            data-name={row.name}
            onClick={() => onRowClick(row.path)}
            sx={{ cursor: 'pointer' }}
          >
            <TableCell>
              <NameCell row={row} onRetrain={onRetrain} onErrorLog={onErrorLog} />
            </TableCell>
            <TableCell>{row.size}</TableCell>
            <TableCell>{row.flops}</TableCell>
            <TableCell>{row.parameters}</TableCell>
          </TableRow>
        ))}
      </TableBody>
    </Table>
  );
}
