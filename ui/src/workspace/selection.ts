// The record of the selected model, rebuilt from the whole project tree on every update so that it
// follows the result files as the toolkit rewrites them.

import type { ContentsEntry } from './contentsEntry';
import {
  childNamed,
  childrenOf,
  readBenchmarkRecords,
  readInputModelPath,
  readResultRecord,
  sortNewestFirst,
} from './folderReading';
import type {
  AvailableOption,
  BenchmarkRecord,
  ErrorDetail,
  InputShape,
  ResultRecord,
  TrainingResult,
} from './resultRecords';
import { memo, type TreeReading } from './treeReading';
import { CONVERTED, isFailedStatus } from '../shared/vocabulary';

/** The folder a record was read from; these win over fields of the same name in the record. */
export interface FolderFields {
  created?: string | null;
  path: string;
  name?: string;
}

export type FolderRecord = ResultRecord & FolderFields;
export type BenchmarkEntry = BenchmarkRecord & FolderFields;

export interface ModelPaths {
  display_path: string;
  origin_path?: string;
  trained_onnx_path?: string;
  trained_pt_path?: string;
  compressed_onnx_path?: string;
  compressed_pt_path?: string;
}

export interface ModelInfo {
  task_type: 'train' | 'compress';
  status?: string;
  error_detail?: ErrorDetail;
  paths: ModelPaths;
  model_detail: {
    dataset?: string;
    input_shapes?: InputShape[];
    model_type?: string;
    task?: string;
  };
  training_info: {
    batch_size?: string | number;
    epochs?: string | number;
    learning_rate?: string | number;
    optimizer?: string | number;
    status?: string;
  };
  available_options?: AvailableOption[];
  training_result?: TrainingResult;
}

/** Each field is present only when the selected model's files give it. */
export interface SelectedModelInfo {
  modelInfo?: ModelInfo;
  trainInfo?: FolderRecord;
  compressInfo?: FolderRecord[];
  convertInfo?: FolderRecord[];
  benchmarkInfo?: BenchmarkEntry[];
}

export interface ModelFolder {
  folder: ContentsEntry;
  record: ResultRecord | undefined;
}

type FolderField = keyof FolderFields;

function withFolder<T extends object>(
  record: T,
  folder: ContentsEntry,
  fields: readonly FolderField[],
): T & FolderFields {
  const added: FolderFields = { path: folder.path };
  for (const field of fields) {
    if (folder[field] !== undefined) Object.assign(added, { [field]: folder[field] });
  }
  return { ...record, ...added };
}

const allFolderFields: readonly FolderField[] = ['created', 'path', 'name'];

/** The model folder named by a display path ("project/kind/model"), with its kind folder. */
export function findModelFolder(
  contents: readonly ContentsEntry[],
  displayPath: string,
  reading?: TreeReading,
): { kindFolder: ContentsEntry; modelFolder: ContentsEntry } | undefined {
  const [, kindName, modelName] = displayPath.split('/');
  const kindFolder = kindName === undefined ? undefined : childNamed(contents, kindName, reading);
  const modelFolder =
    modelName === undefined ? undefined : childNamed(kindFolder?.content, modelName, reading);
  return kindFolder && modelFolder ? { kindFolder, modelFolder } : undefined;
}

/**
 * The model folder that a compressed model's `input_model_path` ("/", root folder, project, kind,
 * model, file) names. It must lie in the project shown: a source in another project is not found
 * even when this project has folders of the same names.
 */
export function findSourceModel(
  contents: readonly ContentsEntry[],
  inputModelPath: string | undefined,
  reading: TreeReading,
): ModelFolder | undefined {
  const components = inputModelPath?.split('/') ?? [];
  if (components.length < 6) return undefined;
  const displayPath = components.slice(2, 5).join('/');
  const folder = findModelFolder(contents, displayPath, reading)?.modelFolder;
  if (!folder || folder.path !== displayPath) return undefined;
  return { folder, record: readResultRecord(folder.content, reading) };
}

// Per kind folder's list of children: its model folders by the input model their record names
// (undefined for a record that names none), in listing order; folders without a record are left
// out. Made in one pass the first time a compressed model of that list is selected.
const foldersBySource = memo<readonly ContentsEntry[], Map<string | undefined, ContentsEntry[]>>(
  'folders by source',
);

function sourceIndex(
  folders: readonly ContentsEntry[],
  reading: TreeReading,
): Map<string | undefined, ContentsEntry[]> {
  return reading.remember(foldersBySource, folders, () => {
    const index = new Map<string | undefined, ContentsEntry[]>();
    for (const folder of folders) {
      const source = readInputModelPath(folder.content, reading);
      if (source === null) continue;
      const group = index.get(source);
      if (group) group.push(folder);
      else index.set(source, [folder]);
    }
    return index;
  });
}

/** The model folders of a kind folder compressed from the same input model, in listing order. */
export function findCompressionSiblings(
  kindFolder: ContentsEntry,
  selected: ContentsEntry,
  inputModelPath: string | undefined,
  reading: TreeReading,
): { folder: ContentsEntry; record: ResultRecord }[] {
  const folders = childrenOf(kindFolder) ?? [];
  const candidates =
    inputModelPath === undefined
      ? folders.filter((folder) => folder === selected)
      : (sourceIndex(folders, reading).get(inputModelPath) ?? []);
  return candidates.flatMap((folder) => {
    const record = readResultRecord(folder.content, reading);
    return record ? [{ folder, record }] : [];
  });
}

interface Experiments {
  convertInfo: FolderRecord[];
  benchmarkInfo: BenchmarkEntry[];
}

// Per model folder entry and its children; the folder's own fields go into every record.
const experiments = memo<ContentsEntry, { folder: ContentsEntry; found: Experiments }>(
  'experiments',
);

/** The conversions and benchmarks of a model folder, each newest first. */
export function collectExperiments(modelFolder: ContentsEntry, reading: TreeReading): Experiments {
  const cached = reading.recall(experiments, modelFolder);
  const found =
    cached && sameFolder(cached.folder, modelFolder)
      ? cached.found
      : readExperiments(modelFolder, reading);
  if (cached?.found !== found) {
    reading.keep(experiments, modelFolder, { folder: { ...modelFolder }, found });
  }
  // Copies, so that a caller's changes to its lists do not reach the next caller.
  return { convertInfo: [...found.convertInfo], benchmarkInfo: [...found.benchmarkInfo] };
}

function sameFolder(a: ContentsEntry, b: ContentsEntry): boolean {
  return (
    a.content === b.content && a.path === b.path && a.name === b.name && a.created === b.created
  );
}

function readExperiments(modelFolder: ContentsEntry, reading: TreeReading): Experiments {
  const children = childrenOf(modelFolder);
  const benchmarkInfo = readBenchmarkRecords(children, reading).map((record) =>
    withFolder(record, modelFolder, allFolderFields),
  );
  const convertInfo: FolderRecord[] = [];
  for (const conversion of childrenOf(childNamed(children, CONVERTED, reading)) ?? []) {
    const record = readResultRecord(conversion.content, reading);
    // Benchmarks of a conversion whose own result is unknown would have nothing to belong to.
    if (!record) continue;
    convertInfo.push(withFolder(record, conversion, allFolderFields));
    for (const benchmark of readBenchmarkRecords(conversion.content, reading)) {
      benchmarkInfo.push(withFolder(benchmark, conversion, allFolderFields));
    }
  }
  return {
    convertInfo: sortNewestFirst(convertInfo),
    benchmarkInfo: sortNewestFirst(benchmarkInfo),
  };
}

function modelDetail(record: ResultRecord): ModelInfo['model_detail'] {
  const info = record.model_info;
  return {
    dataset: info?.dataset,
    input_shapes: info?.input_shapes,
    model_type: info?.model,
    task: info?.task,
  };
}

function trainingInfo(
  record: ResultRecord,
  status: string | undefined,
): ModelInfo['training_info'] {
  const info = record.training_info;
  return {
    batch_size: info?.batch_size,
    epochs: info?.epochs,
    learning_rate: info?.learning_rate,
    optimizer: info?.optimizer,
    status,
  };
}

export function trainedModelInfo(record: ResultRecord, displayPath: string): ModelInfo {
  return {
    task_type: 'train',
    status: record.status,
    error_detail: record.error_detail,
    paths: {
      display_path: displayPath,
      origin_path: record.output_dir,
      trained_onnx_path: record.best_onnx_model_path,
      trained_pt_path: record.best_fx_model_path,
    },
    model_detail: modelDetail(record),
    training_info: trainingInfo(record, record.status),
    available_options: record.available_options,
    training_result: record.training_result,
  };
}

/** The source model folder's path: the input model path less "/", the root folder and the file. */
export function originPath(inputModelPath: string | undefined): string | undefined {
  return inputModelPath?.split('/').slice(2, -1).join('/');
}

export function compressedModelInfo(
  record: ResultRecord,
  displayPath: string,
  source: ResultRecord | undefined,
): ModelInfo {
  return {
    task_type: 'compress',
    status: record.status,
    error_detail: record.error_detail,
    paths: {
      display_path: displayPath,
      origin_path: originPath(record.input_model_path),
      trained_pt_path: record.input_model_path,
      compressed_onnx_path: record.compressed_onnx_model_path,
      compressed_pt_path: record.compressed_model_path,
    },
    model_detail: modelDetail(record),
    training_info: trainingInfo(record, source?.status),
    available_options: record.available_options,
    // The toolkit copies the source's training result into the record when a compression starts.
    // A run that failed or was stopped made no model: that accuracy and those curves are the
    // source's, not its own, and must not be shown as its results.
    training_result: isFailedStatus(record.status) ? undefined : record.training_result,
  };
}

// Per fetched listing, the records already made from it by display path: selecting again after a
// poll that changed nothing, or going back to a model, makes nothing anew.
const selections = memo<readonly ContentsEntry[], Map<string, SelectedModelInfo>>('selections');
/** Records kept per listing; past that the oldest go first. */
const SELECTIONS_PER_LISTING = 64;

/**
 * The selection record of the model folder at `displayPath`; empty when it is not found. The same
 * record for the same listing and path, not to be changed.
 */
export function selectModel(
  contents: readonly ContentsEntry[],
  displayPath: string,
  reading: TreeReading,
): SelectedModelInfo {
  const byPath = reading.remember(selections, contents, () => new Map<string, SelectedModelInfo>());
  const cached = byPath.get(displayPath);
  if (cached) return cached;
  const selection = readSelection(contents, displayPath, reading);
  if (byPath.size >= SELECTIONS_PER_LISTING) byPath.delete(byPath.keys().next().value as string);
  byPath.set(displayPath, selection);
  return selection;
}

function readSelection(
  contents: readonly ContentsEntry[],
  displayPath: string,
  reading: TreeReading,
): SelectedModelInfo {
  const found = findModelFolder(contents, displayPath, reading);
  if (!found) return {};
  const { kindFolder, modelFolder } = found;
  const record = readResultRecord(modelFolder.content, reading);
  const selection: SelectedModelInfo = {};

  if (record?.task_type === 'compress') {
    const source = findSourceModel(contents, record.input_model_path, reading);
    if (source?.record) {
      selection.trainInfo = withFolder(source.record, source.folder, ['path', 'created']);
    }
    selection.compressInfo = findCompressionSiblings(
      kindFolder,
      modelFolder,
      record.input_model_path,
      reading,
    ).map((sibling) => withFolder(sibling.record, sibling.folder, allFolderFields));
    selection.modelInfo = compressedModelInfo(record, displayPath, source?.record);
  } else if (record?.task_type === 'train') {
    selection.trainInfo = withFolder(record, modelFolder, allFolderFields);
    selection.modelInfo = trainedModelInfo(record, displayPath);
  }

  const { convertInfo, benchmarkInfo } = collectExperiments(modelFolder, reading);
  selection.benchmarkInfo = benchmarkInfo;
  if (convertInfo.length > 0) selection.convertInfo = convertInfo;
  return selection;
}
