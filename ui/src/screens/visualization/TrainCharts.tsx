import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { palette, withOpacity } from '../../shared/widgets/palette';
import { LineChartPanel } from './LineChartPanel';
import type { TrainCharts as TrainChartsData } from './visualizationView';

export const NO_TRAINED_DATA = 'Trained model data is not found';

/** The Train section's body: the loss and metric curves, or the notice that there are none. */
export function TrainCharts({ train }: { train: TrainChartsData | null }) {
  if (train === null) {
    return (
      <Box
        data-testid="no-train-data"
        sx={{
          py: 6,
          borderRadius: 2,
          textAlign: 'center',
          backgroundColor: withOpacity(palette.white, 5),
        }}
      >
        <Typography sx={{ color: palette.black[100] }}>{NO_TRAINED_DATA}</Typography>
      </Box>
    );
  }
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
      <LineChartPanel
        testId="chart-loss"
        title="Loss Function"
        series={train.lossData}
        bottomLegend="Epoch"
        leftLegend="Loss"
      />
      <LineChartPanel
        testId="chart-metric"
        title="Train Metric"
        series={train.metricData}
        bottomLegend="Epoch"
        leftLegend="Accuracy"
      />
    </Box>
  );
}
