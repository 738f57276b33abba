// One small project as the project fetch returns it: trained models with conversions and
// benchmarks, and compressions of two different sources. Times are minutes after a fixed start.

import { at, dir, jsonFile } from './projectTree';

const P = 'proj';
const T = `${P}/Trained models`;
const C = `${P}/Compressed models`;
const rootPath = '/workspace';

export const run1Input = `${rootPath}/${T}/run1/best.pt`;

const losses = (scale: number) =>
  Object.fromEntries(Array.from({ length: 12 }, (_, i) => [String(i + 1), scale / (i + 1)]));

export const run1Record = {
  task_type: 'train',
  status: 'completed',
  output_dir: `${T}/run1`,
  best_onnx_model_path: `${rootPath}/${T}/run1/best.onnx`,
  best_fx_model_path: run1Input,
  model_info: {
    dataset: 'traffic',
    input_shapes: [{ channel: 3, dimension: [640, 640] }],
    model: 'yolox_s',
    task: 'detection',
  },
  training_info: { batch_size: 8, epochs: 12, learning_rate: 0.001, optimizer: 'adamw' },
  training_result: {
    train_losses: losses(2),
    valid_losses: losses(3),
    train_metrics: { 1: { map50: { mean: 0.1 } }, 2: { map50: { mean: 0.4 } } },
    valid_metrics: { 2: { map50: { mean: 0.8123 } } },
    metrics_list: ['map50'],
    best_epoch: 2,
    primary_metric: 'map50',
  },
  available_options: [{ framework: 'tensorrt', display_framework: 'TensorRT', devices: [] }],
};

const benchmark = (status: string, device: string, latency: number, dataType = 'FP16') => ({
  status,
  benchmark_task_info: {
    display_device_name: device,
    data_type: dataType,
    display_framework: 'TensorRT',
  },
  benchmark_result: { latency },
});

const compression = (method: string, ratio: number, status = 'completed', input = run1Input) => ({
  task_type: 'compress',
  status,
  input_model_path: input,
  compressed_model_path: `${rootPath}/${C}/x/compressed.pt`,
  compressed_onnx_model_path: `${rootPath}/${C}/x/compressed.onnx`,
  compression_info: { method, ratio },
  results: {
    original_model: { size: 40, flops: 26_000_000, number_of_parameters: 9_000_000 },
    compressed_model: {
      size: 40 * ratio,
      flops: 26_000_000 * ratio,
      number_of_parameters: 9_000_000 * ratio,
    },
  },
  model_info: run1Record.model_info,
  training_info: { batch_size: 4, epochs: 3, learning_rate: 0.01, optimizer: 'sgd' },
  error_detail: { name: 'E', message: 'm', data: { error_log: 'log' } },
});

export const sampleProject = [
  jsonFile(`${P}/metadata.json`, { isProjectFolder: true }, at(0)),
  dir(
    T,
    [
      dir(
        `${T}/run1`,
        [
          jsonFile(`${T}/run1/metadata.json`, run1Record, at(10)),
          jsonFile(`${T}/run1/benchmark.json`, [benchmark('completed', 'Jetson Orin', 12)], at(50)),
          dir(
            `${T}/run1/Converted`,
            [
              dir(
                `${T}/run1/Converted/convA`,
                [jsonFile(`${T}/run1/Converted/convA/metadata.json`, { status: 'error' })],
                at(20),
              ),
              dir(
                `${T}/run1/Converted/convB`,
                [
                  jsonFile(`${T}/run1/Converted/convB/metadata.json`, {
                    status: 'completed',
                    convert_task_info: { display_device_name: 'RTX 3090', data_type: 'FP16' },
                  }),
                  jsonFile(`${T}/run1/Converted/convB/benchmark.json`, [
                    benchmark('completed', 'RTX 3090', 7.5),
                    benchmark('error', 'RTX 3090', 0, 'INT8'),
                  ]),
                ],
                at(30),
              ),
              dir(
                `${T}/run1/Converted/convC`,
                [
                  jsonFile(`${T}/run1/Converted/convC/benchmark.json`, [
                    benchmark('completed', 'Orphan', 1),
                  ]),
                ],
                at(35),
              ),
            ],
            at(20),
          ),
        ],
        at(10),
      ),
      dir(
        `${T}/run2`,
        [jsonFile(`${T}/run2/metadata.json`, { task_type: 'train', status: 'in_progress' })],
        at(5),
      ),
      dir(`${T}/run3`, []),
    ],
    at(1),
  ),
  dir(
    C,
    [
      dir(
        `${C}/c1`,
        [
          jsonFile(`${C}/c1/metadata.json`, compression('PR_GM', 0.5)),
          jsonFile(`${C}/c1/benchmark.json`, [benchmark('completed', 'Jetson Orin', 9)]),
        ],
        at(60),
      ),
      dir(`${C}/c2`, [jsonFile(`${C}/c2/metadata.json`, compression('PR_GM', 0.3))], at(70)),
      dir(
        `${C}/c3`,
        [jsonFile(`${C}/c3/metadata.json`, compression('PR_L2', 0.7, 'error'))],
        at(80),
      ),
      dir(
        `${C}/c4`,
        [
          jsonFile(
            `${C}/c4/metadata.json`,
            compression('FD_SVD', 0.5, 'completed', `${rootPath}/${T}/run2/best.pt`),
          ),
        ],
        at(90),
      ),
      dir(
        `${C}/c5`,
        [
          jsonFile(
            `${C}/c5/metadata.json`,
            compression('FD_TK', 0.5, 'completed', `${rootPath}/other/Trained models/run1/best.pt`),
          ),
        ],
        at(95),
      ),
    ],
    at(2),
  ),
];
