// The earlier straightforward derivations of the model tree and the selection record, kept as they
// were so that tests (and bench/) can compare the indexed, memoised ones with them. They rescan the
// listing and re-read every JSON file on each call; do not use them in the app.

import type { ContentsEntry } from '../contentsEntry';
import { parseJsonText } from '../fileJson';
import type { Children } from '../folderReading';
import {
  type BenchmarkRecord,
  type ResultRecord,
  toBenchmarkRecords,
  toResultRecord,
} from '../resultRecords';
import {
  type BenchmarkEntry,
  compressedModelInfo,
  type FolderFields,
  type FolderRecord,
  type SelectedModelInfo,
  trainedModelInfo,
} from '../selection';
import {
  BENCHMARK_FILE,
  COMPRESSED_MODELS,
  CONVERTED,
  METADATA_FILE,
  MODEL_FOLDER_KINDS,
  TRAINED_MODELS,
  TRAINER_MODELS,
} from '../../shared/vocabulary';

function instantOf(record: { created?: unknown }): number {
  return typeof record.created === 'string' ? Date.parse(record.created) : Number.NaN;
}

function sortNewestFirst<T extends { created?: unknown }>(records: readonly T[]): T[] {
  const dated = records.filter((record) => !Number.isNaN(instantOf(record)));
  const undated = records.filter((record) => Number.isNaN(instantOf(record)));
  return [...dated.sort((a, b) => instantOf(b) - instantOf(a)), ...undated];
}

function childNamed(children: Children, name: string): ContentsEntry | undefined {
  return Array.isArray(children) ? children.find((child) => child.name === name) : undefined;
}

function childrenOf(entry: ContentsEntry | undefined): ContentsEntry[] | undefined {
  return Array.isArray(entry?.content) ? entry.content : undefined;
}

function readJsonChild(children: Children, name: string): unknown {
  const content = childNamed(children, name)?.content;
  return typeof content === 'string' ? parseJsonText(content) : undefined;
}

function readResultRecord(children: Children): ResultRecord | undefined {
  return toResultRecord(readJsonChild(children, METADATA_FILE));
}

function readBenchmarkRecords(children: Children): BenchmarkRecord[] {
  return toBenchmarkRecords(readJsonChild(children, BENCHMARK_FILE));
}

// --- model folder summaries ---

function modelStatus(children: Children): string | undefined {
  return readResultRecord(children)?.status;
}

function latestConvertStatus(conversions: ContentsEntry[]): string | null {
  const [latest] = sortNewestFirst(conversions);
  return (latest && modelStatus(latest.content)) ?? null;
}

function latestBenchmarkStatus(
  children: ContentsEntry[],
  conversions: ContentsEntry[],
): string | null {
  const candidates = conversions.filter((folder) => childNamed(folder.content, BENCHMARK_FILE));
  const ownFile = childNamed(children, BENCHMARK_FILE);
  if (ownFile) candidates.push(ownFile);
  const [latest] = sortNewestFirst(candidates);
  if (!latest) return null;
  const records = readBenchmarkRecords(latest === ownFile ? children : latest.content);
  return records[0]?.status ?? null;
}

export function referenceSummarizeModelFolder(children: Children) {
  if (!Array.isArray(children)) return { convertStatus: null, benchmarkStatus: null };
  const conversions = childrenOf(childNamed(children, CONVERTED)) ?? [];
  return {
    convertStatus: latestConvertStatus(conversions),
    benchmarkStatus: latestBenchmarkStatus(children, conversions),
  };
}

export function referenceModelFolderSummary(folder: ContentsEntry) {
  const status = modelStatus(folder.content);
  return {
    ...(status === undefined ? {} : { status }),
    ...referenceSummarizeModelFolder(folder.content),
    created: folder.created,
  };
}

// --- model tree ---

interface ModelNode {
  path: string;
  name: string;
  type: 'model';
  status?: string;
  convertStatus: string | null;
  benchmarkStatus: string | null;
  created?: string | null;
}

interface GroupNode {
  path: string;
  name: string;
  type: 'directory';
  children: ModelNode[];
}

const groupOrder: Partial<Record<string, number>> = {
  [TRAINED_MODELS]: 0,
  [COMPRESSED_MODELS]: 1,
};

function modelFolders(group: ContentsEntry): ContentsEntry[] {
  return (childrenOf(group) ?? []).filter((child) => child.type === 'directory');
}

export function referenceBuildModelTree(contents: readonly ContentsEntry[] | null): GroupNode[] {
  const groups = (contents ?? []).filter(
    (entry) => entry.type === 'directory' && MODEL_FOLDER_KINDS.includes(entry.name),
  );
  return [...groups]
    .sort((a, b) => (groupOrder[a.name] ?? -1) - (groupOrder[b.name] ?? -1))
    .map((group) => ({
      path: group.path,
      name: group.name,
      type: 'directory',
      children: sortNewestFirst(
        modelFolders(group).map((folder): ModelNode => ({
          path: folder.path,
          name: folder.name,
          type: 'model',
          ...referenceModelFolderSummary(folder),
        })),
      ),
    }));
}

export function referenceAutomaticSelection(
  contents: readonly ContentsEntry[] | null,
): string | undefined {
  for (const kind of [TRAINED_MODELS, TRAINER_MODELS]) {
    const group = contents?.find((entry) => entry.name === kind && entry.type === 'directory');
    const [first] = group ? modelFolders(group) : [];
    if (first) return first.path;
  }
  return undefined;
}

// --- selection record ---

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

export function referenceFindModelFolder(
  contents: readonly ContentsEntry[],
  displayPath: string,
): { kindFolder: ContentsEntry; modelFolder: ContentsEntry } | undefined {
  const [, kindName, modelName] = displayPath.split('/');
  const kindFolder = contents.find((entry) => entry.name === kindName);
  const modelFolder =
    modelName === undefined ? undefined : childNamed(kindFolder?.content, modelName);
  return kindFolder && modelFolder ? { kindFolder, modelFolder } : undefined;
}

function findSourceModel(contents: readonly ContentsEntry[], inputModelPath: string | undefined) {
  const components = inputModelPath?.split('/') ?? [];
  if (components.length < 6) return undefined;
  const displayPath = components.slice(2, 5).join('/');
  const folder = referenceFindModelFolder(contents, displayPath)?.modelFolder;
  if (!folder || folder.path !== displayPath) return undefined;
  return { folder, record: readResultRecord(folder.content) };
}

export function referenceFindCompressionSiblings(
  kindFolder: ContentsEntry,
  selected: ContentsEntry,
  inputModelPath: string | undefined,
): { folder: ContentsEntry; record: ResultRecord }[] {
  const folders = childrenOf(kindFolder) ?? [];
  return folders.flatMap((folder) => {
    const record = readResultRecord(folder.content);
    if (!record) return [];
    const sameSource =
      inputModelPath === undefined
        ? folder === selected
        : record.input_model_path === inputModelPath;
    return sameSource ? [{ folder, record }] : [];
  });
}

export function referenceCollectExperiments(modelFolder: ContentsEntry): {
  convertInfo: FolderRecord[];
  benchmarkInfo: BenchmarkEntry[];
} {
  const children = childrenOf(modelFolder);
  const benchmarkInfo = readBenchmarkRecords(children).map((record) =>
    withFolder(record, modelFolder, allFolderFields),
  );
  const convertInfo: FolderRecord[] = [];
  for (const conversion of childrenOf(childNamed(children, CONVERTED)) ?? []) {
    const record = readResultRecord(conversion.content);
    if (!record) continue;
    convertInfo.push(withFolder(record, conversion, allFolderFields));
    for (const benchmark of readBenchmarkRecords(conversion.content)) {
      benchmarkInfo.push(withFolder(benchmark, conversion, allFolderFields));
    }
  }
  return {
    convertInfo: sortNewestFirst(convertInfo),
    benchmarkInfo: sortNewestFirst(benchmarkInfo),
  };
}

export function referenceSelectModel(
  contents: readonly ContentsEntry[],
  displayPath: string,
): SelectedModelInfo {
  const found = referenceFindModelFolder(contents, displayPath);
  if (!found) return {};
  const { kindFolder, modelFolder } = found;
  const record = readResultRecord(modelFolder.content);
  const selection: SelectedModelInfo = {};

  if (record?.task_type === 'compress') {
    const source = findSourceModel(contents, record.input_model_path);
    if (source?.record) {
      selection.trainInfo = withFolder(source.record, source.folder, ['path', 'created']);
    }
    selection.compressInfo = referenceFindCompressionSiblings(
      kindFolder,
      modelFolder,
      record.input_model_path,
    ).map((sibling) => withFolder(sibling.record, sibling.folder, allFolderFields));
    selection.modelInfo = compressedModelInfo(record, displayPath, source?.record);
  } else if (record?.task_type === 'train') {
    selection.trainInfo = withFolder(record, modelFolder, allFolderFields);
    selection.modelInfo = trainedModelInfo(record, displayPath);
  }

  const { convertInfo, benchmarkInfo } = referenceCollectExperiments(modelFolder);
  selection.benchmarkInfo = benchmarkInfo;
  if (convertInfo.length > 0) selection.convertInfo = convertInfo;
  return selection;
}
