import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import { type ReactNode, useId, useState } from 'react';
import { palette, withOpacity } from '../../shared/widgets/palette';
import type { ChartTable } from './chartText';

/**
 * The faintly lighter rounded panel every chart stands on, with its title at the top left, and
 * below it the chart's values as a table, shown on request: the drawing alone carries its numbers
 * only to those who can see it and point at it.
 */
export function ChartPanel({
  title,
  height,
  testId,
  bottomLegend,
  marginBottom,
  table,
  note = null,
  children,
}: {
  title: string;
  height: number;
  testId: string;
  /** Named for tests that read the drawn axis. */
  bottomLegend: string;
  marginBottom: number;
  table: ChartTable;
  /** A remark on what the drawing leaves out, shown on the chart under its title. */
  note?: string | null;
  children: ReactNode;
}) {
  const [tableShown, setTableShown] = useState(false);
  const tableId = useId();
  return (
    <Box>
      <Box
        data-testid={testId}
        data-title={title}
        data-legend={bottomLegend}
        data-margin-bottom={marginBottom}
        sx={{
          position: 'relative',
          width: '100%',
          height,
          borderRadius: 2,
          backgroundColor: withOpacity(palette.white, 5),
        }}
      >
        <Typography
          component="h3"
          sx={{ position: 'absolute', top: 12, left: 16, fontSize: 14, fontWeight: 700 }}
        >
          {title}
        </Typography>
        {note !== null && (
          <Typography
            data-testid={`${testId}-note`}
            sx={{
              position: 'absolute',
              top: 32,
              left: 16,
              right: 16,
              zIndex: 1,
              fontSize: 12,
              color: 'warning.main',
              pointerEvents: 'none',
            }}
          >
            {note}
          </Typography>
        )}
        {children}
      </Box>
      <Button
        size="small"
        aria-expanded={tableShown}
        aria-controls={tableShown ? tableId : undefined}
        onClick={() => setTableShown((shown) => !shown)}
        sx={{ mt: 0.5 }}
      >
        {tableShown ? 'Hide the values' : 'Show the values as a table'}
      </Button>
      {tableShown && (
        <Box
          id={tableId}
          // It scrolls, so keys must be able to reach it.
          tabIndex={0}
          role="region"
          aria-label={`${title} values`}
          className="custom-scrollbar"
          sx={{ maxHeight: 320, overflow: 'auto', mt: 0.5 }}
          data-testid={`${testId}-table`}
        >
          <Table size="small" stickyHeader aria-label={`${title} values`}>
            <TableHead>
              <TableRow>
                {table.columns.map((column, index) => (
                  <TableCell key={index}>{column}</TableCell>
                ))}
              </TableRow>
            </TableHead>
            <TableBody>
              {table.rows.map((row, rowIndex) => (
                <TableRow key={rowIndex}>
                  {row.map((cell, index) =>
                    index === 0 ? (
                      <TableCell key={index} component="th" scope="row">
                        {cell}
                      </TableCell>
                    ) : (
                      <TableCell key={index}>{cell}</TableCell>
                    ),
                  )}
                </TableRow>
              ))}
            </TableBody>
          </Table>
        </Box>
      )}
    </Box>
  );
}
