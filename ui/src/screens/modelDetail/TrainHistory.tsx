import Box from '@mui/material/Box';
import { StatusChip } from '../../shared/widgets/StatusChip';
import type { ModelInfo } from '../../workspace/selection';
import { usePanelOpenState } from '../frame/panelOpenState';
import { type DetailRow, DetailTable } from './DetailTable';
import { collapseIndex, type ModelRow, modelRows } from './modelRows';

function rowContent(row: ModelRow, onStatusError: () => void) {
  switch (row.kind) {
    case 'status':
      return <StatusChip status={row.status} onError={onStatusError} />;
    case 'path':
      return row.path;
    case 'text':
      return row.text;
    case 'inputShape':
      return (
        <Box sx={{ display: 'flex', gap: '70px' }}>
          <span>Channel: {row.channel}</span>
          <span>Input Size: {row.inputSize}</span>
        </Box>
      );
    case 'configuration':
      return (
        <Box sx={{ display: 'flex', flexWrap: 'wrap', columnGap: 3 }}>
          {row.items.map((item) => (
            <span key={item.name}>
              {item.name}: {item.value}
            </span>
          ))}
        </Box>
      );
  }
}

/** The "Train History" table of the selected model. */
export function TrainHistory({
  modelInfo,
  onPathClick,
  onStatusError,
}: {
  modelInfo: ModelInfo;
  onPathClick: (path: string) => void;
  onStatusError: () => void;
}) {
  const isOpen = usePanelOpenState((state) => state.isModelInfoOpen);
  const setIsOpen = usePanelOpenState((state) => state.setIsModelInfoOpen);
  const rows: DetailRow[] = modelRows(modelInfo).map((row) => ({
    key: row.label,
    label: row.label,
    content: rowContent(row, onStatusError),
    ...(row.kind === 'path' ? { clickable: true, onClick: () => onPathClick(row.path) } : {}),
  }));
  return (
    <DetailTable
      testId="train-history"
      rows={rows}
      labelWidth={180}
      useCollapse
      collapseIndex={collapseIndex(modelInfo)}
      open={isOpen}
      onOpenChange={setIsOpen}
    />
  );
}
