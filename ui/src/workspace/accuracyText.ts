import type { TrainingResult } from './resultRecords';

const notAvailable = 'N/A';

/** The "Accuracy (Best Epoch)" text: the best epoch's primary metric as a percentage, or "N/A". */
export function accuracyText(result: TrainingResult | null | undefined): string {
  const bestEpoch = result?.best_epoch;
  const metric = result?.primary_metric;
  const validMetrics = result?.valid_metrics;
  if (bestEpoch === undefined || bestEpoch === '' || bestEpoch === 0) return notAvailable;
  if (metric === undefined || metric === '' || validMetrics === undefined) return notAvailable;
  const mean = validMetrics[String(bestEpoch)]?.[metric]?.mean;
  if (mean === undefined || mean === null) return notAvailable;
  return `${(mean * 100).toFixed(2)}%`;
}
