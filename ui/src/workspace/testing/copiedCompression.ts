// A trained model and one compression of it whose record carries the source's training
// configuration and training result, as the toolkit writes them into every compression's record
// from the moment the run starts.

import type { ContentsEntry } from '../contentsEntry';
import { at, dir, jsonFile } from './projectTree';
import { run1Input, run1Record } from './sampleProject';

const T = 'proj/Trained models';
const C = 'proj/Compressed models';

export const copiedCompressionPath = `${C}/run1_PR_GM_0.5`;

/** The project of run1 and its compression in `status`. */
export function copiedCompressionProject(status: string): ContentsEntry[] {
  const record = {
    task_type: 'compress',
    status,
    input_model_path: run1Input,
    compression_info: { method: 'PR_GM', ratio: 0.5 },
    results: {
      original_model: { size: 40, flops: 26_000_000, number_of_parameters: 9_000_000 },
      ...(status === 'completed'
        ? { compressed_model: { size: 20, flops: 13_000_000, number_of_parameters: 4_500_000 } }
        : {}),
    },
    model_info: run1Record.model_info,
    training_info: run1Record.training_info,
    training_result: run1Record.training_result,
  };
  return [
    dir(T, [dir(`${T}/run1`, [jsonFile(`${T}/run1/metadata.json`, run1Record)], at(10))], at(1)),
    dir(
      C,
      [
        dir(
          copiedCompressionPath,
          [jsonFile(`${copiedCompressionPath}/metadata.json`, record)],
          at(20),
        ),
      ],
      at(2),
    ),
  ];
}
