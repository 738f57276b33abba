import type { DatasetData } from '../../workspace/datasets';

/**
 * The dataset names to offer for a vision task label; none when the listing is missing or has
 * no entry for the task.
 */
export function datasetOptions(
  datasets: DatasetData | null | undefined,
  taskLabel: string,
): readonly string[] {
  return (datasets && Object.hasOwn(datasets, taskLabel) ? datasets[taskLabel] : undefined) ?? [];
}
