import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Collapse from '@mui/material/Collapse';
import Fade from '@mui/material/Fade';
import Typography from '@mui/material/Typography';
import { type ReactNode, useState } from 'react';
import { palette, withOpacity } from '../../shared/widgets/palette';
import { ExpandIcon } from '../../shared/widgets/icons';

export interface DetailRow {
  /** Unique within the table. */
  key: string;
  label: string;
  content: ReactNode;
  /** Shows the pointer cursor. */
  clickable?: boolean;
  onClick?: (row: DetailRow) => void;
}

function Row({ row, labelWidth }: { row: DetailRow; labelWidth: number }) {
  const { onClick } = row;
  return (
    <Box
      role="row"
      data-label={row.label}
      onClick={onClick ? () => onClick(row) : undefined}
      sx={{
        display: 'flex',
        alignItems: 'center',
        minHeight: 44,
        py: 1,
        borderBottom: `1px solid ${withOpacity(palette.white, 10)}`,
        cursor: row.clickable ? 'pointer' : undefined,
        '&:hover': row.clickable
          ? { backgroundColor: withOpacity(palette.primary.default, 10) }
          : undefined,
      }}
    >
      <Typography
        role="rowheader"
        sx={{ width: labelWidth, flexShrink: 0, px: 1.5, fontSize: 14, color: palette.gray[700] }}
      >
        {row.label}
      </Typography>
      <Box
        role="cell"
        sx={{ flex: 1, minWidth: 0, px: 1.5, fontSize: 14, wordBreak: 'break-word' }}
      >
        {row.content}
      </Box>
    </Box>
  );
}

/**
 * A two-column table of labelled rows. With `useCollapse`, only the first `collapseIndex` rows
 * show while the table is closed, the others fade in when it opens; a table given no `open` flag
 * keeps its own.
 */
export function DetailTable({
  rows,
  labelWidth = 150,
  useCollapse = false,
  collapseIndex = 0,
  open,
  onOpenChange,
  testId,
}: {
  rows: DetailRow[];
  labelWidth?: number;
  useCollapse?: boolean;
  collapseIndex?: number;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  testId?: string;
}) {
  const [ownOpen, setOwnOpen] = useState(false);
  const isOpen = open ?? ownOpen;
  const shown = useCollapse ? rows.slice(0, collapseIndex) : rows;
  const extra = useCollapse ? rows.slice(collapseIndex) : [];
  const toggle = () => {
    if (open === undefined) setOwnOpen(!isOpen);
    onOpenChange?.(!isOpen);
  };
  return (
    // The fold button stands outside the table: a table holds rows only.
    <Box data-testid={testId}>
      <Box role="table">
        {shown.map((row) => (
          <Row key={row.key} row={row} labelWidth={labelWidth} />
        ))}
        {extra.length > 0 && (
          <Collapse in={isOpen} timeout={300} unmountOnExit>
            <Fade in={isOpen} timeout={500}>
              <Box>
                {extra.map((row) => (
                  <Row key={row.key} row={row} labelWidth={labelWidth} />
                ))}
              </Box>
            </Fade>
          </Collapse>
        )}
      </Box>
      {extra.length > 0 && (
        <ButtonBase
          onClick={toggle}
          aria-expanded={isOpen}
          sx={{
            mt: 1,
            px: 1.5,
            py: 0.5,
            gap: 0.5,
            borderRadius: 1,
            fontSize: 13,
            color: palette.gray[700],
            '&:hover': { color: palette.white },
          }}
        >
          {isOpen ? 'Show less' : 'Show more'}
          <ExpandIcon sx={{ fontSize: 18, transform: isOpen ? 'rotate(180deg)' : undefined }} />
        </ButtonBase>
      )}
    </Box>
  );
}
