import { describe, expect, it } from 'vitest';
import { selectModel, type ModelInfo } from '../../workspace/selection';
import {
  copiedCompressionPath,
  copiedCompressionProject,
} from '../../workspace/testing/copiedCompression';
import { TreeReading } from '../../workspace/treeReading';
import { collapseIndex, modelRowPath, modelRows, taskModelText } from './modelRows';

function model(change: Partial<ModelInfo> = {}): ModelInfo {
  return {
    task_type: 'train',
    status: 'completed',
    paths: { display_path: 'p/Trained models/m', origin_path: '/ws/p/Trained models/m' },
    model_detail: {
      dataset: 'coco-mini',
      input_shapes: [{ channel: 3, dimension: [640, 640] }],
      model_type: 'YOLOX-S',
      task: 'detection',
    },
    training_info: {
      epochs: 30,
      batch_size: 16,
      optimizer: 'AdamW',
      learning_rate: 0.001,
      status: 'completed',
    },
    training_result: {
      best_epoch: '2',
      primary_metric: 'mAP50',
      valid_metrics: { '2': { mAP50: { mean: 0.8123 } } },
    },
    ...change,
  };
}

const labels = (info: ModelInfo) => modelRows(info).map((row) => row.label);

describe('modelRows', () => {
  it('a trained model with a training status has every row, Status first', () => {
    expect(labels(model())).toEqual([
      'Status',
      'Path',
      'Accuracy (Best Epoch)',
      'Task / Model',
      'Dataset',
      'Input Shape',
      'Configuration',
    ]);
    expect(collapseIndex(model())).toBe(4);
  });

  it.each([
    ['failed', 'error'],
    ['finished', 'completed'],
  ])(
    'a %s compressed model shows its own status, whatever its source did, and folds to Status, Path and Accuracy',
    (_, status) => {
      const compressed = model({
        task_type: 'compress',
        status,
        paths: { display_path: 'p/Compressed models/c', origin_path: 'p/Trained models/m' },
      });
      expect(labels(compressed).slice(0, collapseIndex(compressed))).toEqual([
        'Status',
        'Path',
        'Accuracy (Best Epoch)',
      ]);
      expect(modelRows(compressed).slice(0, 2)).toEqual([
        { kind: 'status', label: 'Status', status },
        { kind: 'path', label: 'Path', path: 'p/Trained models/m' },
      ]);
    },
  );

  it('a compressed model without a status folds to Path and Accuracy', () => {
    const compressed = model({
      task_type: 'compress',
      status: undefined,
      paths: { display_path: 'p/Compressed models/c', origin_path: 'p/Trained models/m' },
    });
    expect(labels(compressed).slice(0, collapseIndex(compressed))).toEqual([
      'Path',
      'Accuracy (Best Epoch)',
    ]);
  });

  it('a trained model without a training status has no Status row', () => {
    expect(labels(model({ training_info: {} }))[0]).toBe('Path');
  });

  it('fills each row from the record', () => {
    const rows = modelRows(model());
    expect(rows).toEqual([
      { kind: 'status', label: 'Status', status: 'completed' },
      { kind: 'path', label: 'Path', path: 'p/Trained models/m' },
      { kind: 'text', label: 'Accuracy (Best Epoch)', text: '81.23%' },
      { kind: 'text', label: 'Task / Model', text: 'Object Detection / YOLOX-S' },
      { kind: 'text', label: 'Dataset', text: 'coco-mini' },
      { kind: 'inputShape', label: 'Input Shape', channel: '3', inputSize: '640, 640' },
      {
        kind: 'configuration',
        label: 'Configuration',
        items: [
          { name: 'Epochs', value: '30' },
          { name: 'Batch Size', value: '16' },
          { name: 'Optimizer', value: 'AdamW' },
          { name: 'Learning Rate', value: '0.001' },
        ],
      },
    ]);
  });

  it('shows N/A for a missing input shape and empty texts for other missing values', () => {
    const rows = modelRows(
      model({ model_detail: { input_shapes: [{ dimension: [] }] }, training_info: {} }),
    );
    expect(rows.find((row) => row.kind === 'inputShape')).toMatchObject({
      channel: 'N/A',
      inputSize: 'N/A',
    });
    expect(rows.find((row) => row.label === 'Dataset')).toMatchObject({ text: '' });
    expect(rows.find((row) => row.label === 'Accuracy (Best Epoch)')).toMatchObject({
      text: '81.23%',
    });
    expect(
      modelRows(model({ model_detail: {} })).find((r) => r.kind === 'inputShape'),
    ).toMatchObject({ channel: 'N/A', inputSize: 'N/A' });
  });

  it.each<[ModelInfo['model_detail'], string]>([
    [{ task: 'classification', model_type: 'ResNet18' }, 'Image Classification / ResNet18'],
    [{ task: 'segmentation', model_type: 'PIDNet' }, 'Sementic Segmentation / PIDNet'],
    [{ task: 'pose', model_type: 'RTM' }, 'pose / RTM'],
    [{}, ' / '],
  ])('Task / Model of %j', (detail, text) => {
    expect(taskModelText(detail)).toBe(text);
  });

  it('the Path row of a trained model is its display path, not its output folder', () => {
    expect(modelRowPath(model())).toBe('p/Trained models/m');
    expect(modelRowPath(model({ task_type: 'compress', paths: { display_path: 'x' } }))).toBe('');
  });
});

describe('the Train History of a compression, read from the record the toolkit writes', () => {
  // The record of every compression carries its source's training result; only a compression
  // that may still give a model shows that accuracy, a failed or stopped one has none of its own.
  it.each([
    ['completed', '81.23%'],
    ['in_progress', '81.23%'],
    ['error', 'N/A'],
    ['stopped', 'N/A'],
  ])('a compression in %s shows the accuracy %s and its source setup', (status, accuracy) => {
    const { modelInfo } = selectModel(
      copiedCompressionProject(status),
      copiedCompressionPath,
      new TreeReading(),
    );
    if (!modelInfo) throw new Error('no model record');
    expect(modelRows(modelInfo)).toEqual([
      { kind: 'status', label: 'Status', status },
      { kind: 'path', label: 'Path', path: 'proj/Trained models/run1' },
      { kind: 'text', label: 'Accuracy (Best Epoch)', text: accuracy },
      { kind: 'text', label: 'Task / Model', text: 'Object Detection / yolox_s' },
      { kind: 'text', label: 'Dataset', text: 'traffic' },
      { kind: 'inputShape', label: 'Input Shape', channel: '3', inputSize: '640, 640' },
      {
        kind: 'configuration',
        label: 'Configuration',
        items: [
          { name: 'Epochs', value: '12' },
          { name: 'Batch Size', value: '8' },
          { name: 'Optimizer', value: 'adamw' },
          { name: 'Learning Rate', value: '0.001' },
        ],
      },
    ]);
  });
});
