// The rows of the "Train History" table, decided from the selected model alone.

import { VISION_TASKS, visionTaskLabels } from '../../shared/vocabulary';
import { accuracyText } from '../../workspace/accuracyText';
import type { ModelInfo } from '../../workspace/selection';

const notAvailable = 'N/A';

export type ModelRow =
  | { kind: 'status'; label: 'Status'; status: string }
  | { kind: 'path'; label: 'Path'; path: string }
  | { kind: 'text'; label: string; text: string }
  | { kind: 'inputShape'; label: 'Input Shape'; channel: string; inputSize: string }
  | { kind: 'configuration'; label: 'Configuration'; items: { name: string; value: string }[] };

/**
 * The status the Status row shows: a trained model's training status, a compressed model's own
 * (a failed compression must not look healthy behind its source's status); none when unset.
 */
function rowStatus(modelInfo: ModelInfo): string | undefined {
  return modelInfo.task_type === 'compress' ? modelInfo.status : modelInfo.training_info.status;
}

/** How many rows show while the table is folded: a compressed model's Status, Path and Accuracy. */
export function collapseIndex(modelInfo: ModelInfo): number {
  if (modelInfo.task_type !== 'compress') return 4;
  return rowStatus(modelInfo) ? 3 : 2;
}

/** The path a click on the "Path" row leads to: a compressed model's source, else the model. */
export function modelRowPath(modelInfo: ModelInfo): string {
  const path =
    modelInfo.task_type === 'compress' ? modelInfo.paths.origin_path : modelInfo.paths.display_path;
  return path ?? '';
}

/** "Object Detection / YOLOX-S"; a task outside the vision tasks is shown as the file has it. */
export function taskModelText(detail: ModelInfo['model_detail']): string {
  const { task, model_type: model } = detail;
  const known = VISION_TASKS.find((value) => value === task);
  return `${known ? visionTaskLabels[known] : (task ?? '')} / ${model ?? ''}`;
}

function shown(value: string | number | undefined): string {
  return value === undefined ? '' : String(value);
}

function inputShapeTexts(detail: ModelInfo['model_detail']): {
  channel: string;
  inputSize: string;
} {
  const first = detail.input_shapes?.[0];
  const dimension = first?.dimension ?? [];
  return {
    channel: first?.channel === undefined ? notAvailable : String(first.channel),
    inputSize: dimension.length === 0 ? notAvailable : dimension.join(', '),
  };
}

export function modelRows(modelInfo: ModelInfo): ModelRow[] {
  const rows: ModelRow[] = [];
  const status = rowStatus(modelInfo);
  if (status) rows.push({ kind: 'status', label: 'Status', status });
  const info = modelInfo.training_info;
  rows.push(
    { kind: 'path', label: 'Path', path: modelRowPath(modelInfo) },
    {
      kind: 'text',
      label: 'Accuracy (Best Epoch)',
      text: accuracyText(modelInfo.training_result),
    },
    { kind: 'text', label: 'Task / Model', text: taskModelText(modelInfo.model_detail) },
    { kind: 'text', label: 'Dataset', text: shown(modelInfo.model_detail.dataset) },
    { kind: 'inputShape', label: 'Input Shape', ...inputShapeTexts(modelInfo.model_detail) },
    {
      kind: 'configuration',
      label: 'Configuration',
      items: [
        { name: 'Epochs', value: shown(info.epochs) },
        { name: 'Batch Size', value: shown(info.batch_size) },
        { name: 'Optimizer', value: shown(info.optimizer) },
        { name: 'Learning Rate', value: shown(info.learning_rate) },
      ],
    },
  );
  return rows;
}
