import Box from '@mui/material/Box';
import { BarChartPanel } from './BarChartPanel';
import {
  deviceOptions,
  latencyByDevice,
  latencyByRatio,
  methodAndRatioOptions,
  shownOption,
} from './chartData';
import { ChoiceMenu } from './ChoiceMenu';
import { LineChartPanel } from './LineChartPanel';
import type { BenchmarkView } from './visualizationView';

const latencyByDeviceLayout = {
  margin: { bottom: 100 },
  bottomLegendOffset: 85,
  leftLegendOffset: 60,
  bottomTurn: 20,
};

/** The Benchmark section's body: bars by device, or a compressed model's two latency views. */
export function BenchmarkCharts({
  benchmark,
  methodAndRatio,
  device,
  onMethodAndRatio,
  onDevice,
}: {
  benchmark: BenchmarkView;
  methodAndRatio: string | null;
  device: string | null;
  onMethodAndRatio: (value: string) => void;
  onDevice: (value: string) => void;
}) {
  if (benchmark.kind === 'devices') {
    return (
      <BarChartPanel
        testId="chart-latency-devices"
        title="Latency by Devices"
        bars={benchmark.bars}
        bottomLegend="Device"
        leftLegend="Latency"
        layout={{ bottomTurn: 20 }}
      />
    );
  }
  const { points } = benchmark;
  const ratioOptions = methodAndRatioOptions(points);
  const deviceChoices = deviceOptions(points);
  const bars = latencyByDevice(points, shownOption(ratioOptions, methodAndRatio));
  const line = latencyByRatio(points, shownOption(deviceChoices, device));
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
      {ratioOptions.length > 0 && bars.length > 0 && (
        <Box>
          <ChoiceMenu
            label="Method and ratio"
            options={ratioOptions}
            value={methodAndRatio}
            onChange={onMethodAndRatio}
          />
          <BarChartPanel
            testId="chart-latency-by-device"
            title="Latency by Device"
            bars={bars}
            bottomLegend="Device"
            leftLegend="Latency (ms)"
            unit="ms"
            layout={latencyByDeviceLayout}
          />
        </Box>
      )}
      {deviceChoices.length > 0 && line.data.length > 0 && (
        <Box>
          <ChoiceMenu label="Device" options={deviceChoices} value={device} onChange={onDevice} />
          <LineChartPanel
            testId="chart-latency-by-ratio"
            title="Latency by Compression Ratio"
            series={[line]}
            bottomLegend="Method & Ratio"
            leftLegend="Latency (ms)"
            showLegend={false}
          />
        </Box>
      )}
    </Box>
  );
}
