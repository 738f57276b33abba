import Accordion from '@mui/material/Accordion';
import AccordionDetails from '@mui/material/AccordionDetails';
import AccordionSummary from '@mui/material/AccordionSummary';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import type { ReactNode } from 'react';
import type { TaskType } from '../../shared/vocabulary';
import { ExpandIcon } from '../../shared/widgets/icons';
import { palette } from '../../shared/widgets/palette';
import { taskDefinitions } from '../../tasks/taskTable';
import type { BenchmarkEntry, FolderRecord, SelectedModelInfo } from '../../workspace/selection';
import { usePanelOpenState } from '../frame/panelOpenState';
import { CompressTable } from './CompressTable';
import { NEW_TASK_BUTTON_INSET } from './NewTaskMenu';
import { BenchmarkTables, ConversionTables } from './ResultTables';

/** The round button's width and the detail view's own right padding, in pixels. */
const FAB_SIZE = 56;
const DETAIL_PADDING = 32;
/** Room right of a section's chevron, so that it ends left of the floating "+" with a gap. */
const CHEVRON_CLEARANCE = NEW_TASK_BUTTON_INSET + FAB_SIZE + 8 - DETAIL_PADDING;

export interface ExperimentActions {
  onPathClick: (path: string) => void;
  onRetrain: (record: FolderRecord) => void;
  onErrorLog: (task: TaskType, record: FolderRecord | BenchmarkEntry) => void;
  onDeleteConversion: (record: FolderRecord) => void;
  onDeleteBenchmark: (entry: BenchmarkEntry) => void;
}

/** Whether the selection has results for the Experiments panel. */
export function hasExperiments(selection: SelectedModelInfo): boolean {
  return [selection.compressInfo, selection.convertInfo, selection.benchmarkInfo].some(
    (list) => list !== undefined && list.length > 0,
  );
}

function Section({ task, children }: { task: TaskType; children: ReactNode }) {
  const expanded = usePanelOpenState((state) => state.experimentOpenInfo === task);
  const setOpen = usePanelOpenState((state) => state.setExperimentOpenInfo);
  const { icon: Icon, facts } = taskDefinitions[task];
  return (
    <Accordion
      data-testid={`experiments-${task}`}
      expanded={expanded}
      onChange={() => setOpen(expanded ? null : task)}
      disableGutters
      slotProps={{ transition: { unmountOnExit: true } }}
      sx={{ backgroundColor: palette.black[600], backgroundImage: 'none' }}
    >
      {/* The chevron stays left of the floating "+" column, which would cover it at the bottom. */}
      <AccordionSummary expandIcon={<ExpandIcon />} sx={{ pr: `${CHEVRON_CLEARANCE}px` }}>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
          <Icon sx={{ fontSize: 20, color: palette.primary.default }} />
          <Typography sx={{ fontWeight: 600 }}>{facts.label}</Typography>
        </Box>
      </AccordionSummary>
      <AccordionDetails>{children}</AccordionDetails>
    </Accordion>
  );
}

/** The selected model's compressions, conversions and benchmarks; one section open at a time. */
export function ExperimentsPanel({
  selection,
  selectedPath,
  actions,
}: {
  selection: SelectedModelInfo;
  selectedPath: string;
  actions: ExperimentActions;
}) {
  const { compressInfo, convertInfo, benchmarkInfo } = selection;
  return (
    <Box data-testid="experiments">
      {compressInfo && compressInfo.length > 0 && (
        <Section task="compress">
          <CompressTable
            compressInfo={compressInfo}
            selectedPath={selectedPath}
            onRowClick={actions.onPathClick}
            onRetrain={actions.onRetrain}
            onErrorLog={(record) => actions.onErrorLog('compress', record)}
          />
        </Section>
      )}
      {convertInfo && convertInfo.length > 0 && (
        <Section task="convert">
          <ConversionTables
            convertInfo={convertInfo}
            onErrorLog={(record) => actions.onErrorLog('convert', record)}
            onDelete={actions.onDeleteConversion}
          />
        </Section>
      )}
      {benchmarkInfo && benchmarkInfo.length > 0 && (
        <Section task="benchmark">
          <BenchmarkTables
            benchmarkInfo={benchmarkInfo}
            onErrorLog={(entry) => actions.onErrorLog('benchmark', entry)}
            onDelete={actions.onDeleteBenchmark}
          />
        </Section>
      )}
    </Box>
  );
}
