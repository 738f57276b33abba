import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { useEffect, useState } from 'react';
import { logFailure } from '../../bridge/errors';
import { host } from '../../bridge/host';
import { taskFacts } from '../../shared/taskFacts';
import { BusyOverlay } from '../../shared/widgets/BusyOverlay';
import { palette } from '../../shared/widgets/palette';
import { useTerminalCleanUp } from '../../tasks/frame/useTerminalCleanUp';
import { BenchmarkCharts } from './BenchmarkCharts';
import { CompressCharts } from './CompressCharts';
import { TrainCharts } from './TrainCharts';
import { useVisualizationHandshake, useVisualizationUpdates } from './visualizationHandshake';
import { BenchmarkMarkIcon } from '../../shared/widgets/icons';
import { CompressIcon, TrainIcon, VisualizeIcon } from '../../shared/widgets/taskIcons';
import { VisualizationSection } from './VisualizationSection';
import {
  initialVisualizationState,
  visualizationTitle,
  type SectionKey,
  showRecord,
  updateRecord,
  type VisualizationState,
} from './visualizationView';

/**
 * The visualization window's page: the charts of the record the main window sends, in the three
 * sections Train, Compress and Benchmark.
 */
export function VisualizationPage() {
  const cleaning = useTerminalCleanUp();
  const [state, setState] = useState<VisualizationState>(initialVisualizationState);
  useVisualizationHandshake((data) => setState(showRecord(data)));
  useVisualizationUpdates((data) => setState((current) => updateRecord(current, data)));

  const change = (part: Partial<VisualizationState>) =>
    setState((current) => ({ ...current, ...part }));
  const toggle = (section: SectionKey) =>
    setState((current) => ({
      ...current,
      expanded: { ...current.expanded, [section]: !current.expanded[section] },
    }));

  const { view, expanded, modelName } = state;
  useEffect(() => {
    host()
      .window.setTitle(visualizationTitle(modelName))
      .catch(logFailure('The window title was not changed'));
  }, [modelName]);
  const compress = view?.compress ?? [];
  const benchmark = view?.benchmark ?? null;
  return (
    <Box
      component="main"
      data-testid="visualization-page"
      sx={{
        minHeight: '100vh',
        px: 3,
        py: 2.5,
        boxSizing: 'border-box',
        backgroundColor: palette.black[500],
        userSelect: 'none',
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, mb: 1 }}>
        <VisualizeIcon sx={{ color: palette.secondary[200] }} />
        <Typography component="h1" sx={{ fontSize: 20, fontWeight: 700, flexShrink: 0 }}>
          Visualization
        </Typography>
        {modelName !== null && (
          <Typography
            data-testid="visualized-model"
            title={modelName}
            noWrap
            sx={{ fontSize: 16, color: 'text.secondary', minWidth: 0, ml: 1 }}
          >
            {modelName}
          </Typography>
        )}
      </Box>
      <VisualizationSection
        section="train"
        title={taskFacts.train.label}
        icon={<TrainIcon fontSize="small" />}
        expanded={expanded.train}
        onToggle={() => toggle('train')}
      >
        <TrainCharts train={view?.train ?? null} />
      </VisualizationSection>
      {compress.length > 0 && (
        <VisualizationSection
          section="compress"
          title={taskFacts.compress.label}
          icon={<CompressIcon fontSize="small" />}
          expanded={expanded.compress}
          onToggle={() => toggle('compress')}
        >
          <CompressCharts entries={compress} tab={state.tab} onTab={(tab) => change({ tab })} />
        </VisualizationSection>
      )}
      {benchmark !== null && (
        <VisualizationSection
          section="benchmark"
          title={taskFacts.benchmark.label}
          icon={<BenchmarkMarkIcon fontSize="small" />}
          expanded={expanded.benchmark}
          onToggle={() => toggle('benchmark')}
        >
          <BenchmarkCharts
            benchmark={benchmark}
            methodAndRatio={state.methodAndRatio}
            device={state.device}
            onMethodAndRatio={(methodAndRatio) => change({ methodAndRatio })}
            onDevice={(device) => change({ device })}
          />
        </VisualizationSection>
      )}
      <BusyOverlay open={cleaning} />
    </Box>
  );
}
