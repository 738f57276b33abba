// The rows of the compression table: the model the compressions were made from, then every
// compression of it, newest first.

import type { ModelFigures } from '../../workspace/resultRecords';
import { originPath, type FolderRecord } from '../../workspace/selection';
import { sortNewestFirst } from '../../workspace/folderReading';

const missing = '-';

/** A figure that is missing or zero shows "-". */
function present(value: number | undefined): value is number {
  return value !== undefined && value !== 0 && Number.isFinite(value);
}

/** "Model Size(MB)": as stored. */
export function sizeText(size: number | undefined): string {
  return present(size) ? String(size) : missing;
}

/** "FLOPs (M)": millions, rounded to a whole number. */
export function flopsText(flops: number | undefined): string {
  return present(flops) ? String(Math.round(flops / 1_000_000)) : missing;
}

/** "Parameters (M)": millions with exactly four decimals. */
export function parametersText(parameters: number | undefined): string {
  return present(parameters) ? (parameters / 1_000_000).toFixed(4) : missing;
}

export type CompressAction = 'retrain' | 'errorLog' | null;

export interface CompressRow {
  /** Unique within the table. */
  key: string;
  name: string;
  /** The model folder's display path; where a click on the row leads. */
  path: string;
  /** None for the "Original" row. */
  status?: string;
  size: string;
  flops: string;
  parameters: string;
  action: CompressAction;
  /** The compression this row shows; none for the "Original" row. */
  record?: FolderRecord;
  selected: boolean;
}

function figureTexts(figures: ModelFigures | undefined) {
  return {
    size: sizeText(figures?.size),
    flops: flopsText(figures?.flops),
    parameters: parametersText(figures?.number_of_parameters),
  };
}

function actionOf(status: string | undefined): CompressAction {
  if (status === 'completed') return 'retrain';
  if (status === 'error') return 'errorLog';
  return null;
}

/**
 * `compressInfo` in listing order; `selectedPath` is the selected model's display path. The
 * "Original" values come from the first completed compression, or from the first one when none
 * has completed.
 */
export function compressRows(compressInfo: FolderRecord[], selectedPath: string): CompressRow[] {
  if (compressInfo.length === 0) return [];
  const source = compressInfo.find((record) => record.status === 'completed') ?? compressInfo[0];
  const original: CompressRow = {
    key: 'original',
    name: 'Original',
    path: originPath(source.input_model_path) ?? '',
    ...figureTexts(source.results?.original_model),
    action: null,
    selected: false,
  };
  const compressions = sortNewestFirst(compressInfo).map((record, index): CompressRow => ({
    key: `${record.path}#${index}`,
    name: record.name ?? record.path.split('/').pop() ?? '',
    path: record.path,
    status: record.status,
    ...figureTexts(record.results?.compressed_model),
    action: actionOf(record.status),
    record,
    selected: record.path === selectedPath,
  }));
  return [original, ...compressions];
}
