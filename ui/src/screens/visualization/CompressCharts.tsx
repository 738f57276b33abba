import Box from '@mui/material/Box';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import { type CompressionMethod, compressionMethodLabels } from '../../shared/vocabulary';
import { BarChartPanel } from './BarChartPanel';
import type { CompressCharts as CompressChartsData } from './chartData';

function methodLabel(method: string): string {
  return compressionMethodLabels[method as CompressionMethod] ?? method;
}

/** The last two charts place their left legend further out, beside longer axis labels. */
const wideLeftLegend = { leftLegendOffset: 60 };

/** The Compress section's body: one tab per method, its three charts under the chosen one. */
export function CompressCharts({
  entries,
  tab,
  onTab,
}: {
  entries: CompressChartsData[];
  tab: string | null;
  onTab: (method: string) => void;
}) {
  const selected = entries.find((entry) => entry.method === tab) ?? entries[0];
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
      <Tabs
        value={selected.method}
        onChange={(_, method: string) => onTab(method)}
        variant="fullWidth"
        aria-label="Compression methods"
      >
        {entries.map((entry) => (
          <Tab
            key={entry.method}
            value={entry.method}
            label={methodLabel(entry.method)}
            sx={{ fontSize: 13 }}
          />
        ))}
      </Tabs>
      <BarChartPanel
        testId="chart-size"
        title="Model Size"
        bars={selected.sizeData}
        bottomLegend="Ratio"
        leftLegend="Size (MB)"
      />
      <BarChartPanel
        testId="chart-flops"
        title="FLOPs"
        bars={selected.flopsData}
        bottomLegend="Ratio"
        leftLegend="FLOPs (M)"
        rule="millionsWhole"
        layout={wideLeftLegend}
      />
      <BarChartPanel
        testId="chart-parameters"
        title="Number of Parameters"
        bars={selected.parameterData}
        bottomLegend="Ratio"
        leftLegend="Number of parameters (M)"
        rule="millionsFourDecimals"
        layout={wideLeftLegend}
      />
    </Box>
  );
}
