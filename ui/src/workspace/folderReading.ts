// Reading the fetched project tree: children by name, the records of result files, newest-first
// order.

import { type ContentsEntry, isRecord } from './contentsEntry';
import { cachedReader, fileJson } from './fileJson';
import { memo, type TreeReading } from './treeReading';
import {
  type BenchmarkRecord,
  type ResultRecord,
  toBenchmarkRecords,
  toResultRecord,
} from './resultRecords';
import { BENCHMARK_FILE, METADATA_FILE } from '../shared/vocabulary';

/** The `content` of an entry: a folder's children, a file's text, or nothing. */
export type Children = ContentsEntry[] | string | null | undefined;

/** Folders with fewer children are searched in place; an index would cost more than it saves. */
const INDEXED_FOLDER_SIZE = 8;
const nameIndexes = memo<readonly ContentsEntry[], Map<string, ContentsEntry>>('names');

function nameIndex(children: readonly ContentsEntry[]): Map<string, ContentsEntry> {
  const index = new Map<string, ContentsEntry>();
  // The first child of a name wins, as a search from the start would find it.
  for (const child of children) if (!index.has(child.name)) index.set(child.name, child);
  return index;
}

/**
 * The first child of that name, when `children` is a folder's list. Without a reading the list is
 * searched; with one, a large folder's names are indexed once.
 */
export function childNamed(
  children: Children | readonly ContentsEntry[],
  name: string,
  reading?: TreeReading,
): ContentsEntry | undefined {
  if (!Array.isArray(children)) return undefined;
  const list: readonly ContentsEntry[] = children;
  if (reading === undefined || list.length < INDEXED_FOLDER_SIZE) {
    return list.find((child) => child.name === name);
  }
  return reading.remember(nameIndexes, list, nameIndex).get(name);
}

/** The children of a folder entry; undefined for a file or a missing entry. */
export function childrenOf(entry: ContentsEntry | undefined): ContentsEntry[] | undefined {
  return Array.isArray(entry?.content) ? entry.content : undefined;
}

// The checked records share unknown fields with the parsed text; like the tree, none is changed.
const fileResultRecord = cachedReader('result record', (_, file, reading) =>
  toResultRecord(fileJson(file, reading)),
);
const fileBenchmarkRecords = cachedReader('benchmark records', (_, file, reading) =>
  toBenchmarkRecords(fileJson(file, reading)),
);

function jsonChild(children: Children, name: string, reading: TreeReading): unknown {
  const file = childNamed(children, name, reading);
  return file ? fileJson(file, reading) : undefined;
}

/** The folder's "metadata.json" record. */
export function readResultRecord(
  children: Children,
  reading: TreeReading,
): ResultRecord | undefined {
  const file = childNamed(children, METADATA_FILE, reading);
  return file ? fileResultRecord(file, reading) : undefined;
}

/** The records of the folder's "benchmark.json"; empty without one. */
export function readBenchmarkRecords(children: Children, reading: TreeReading): BenchmarkRecord[] {
  const file = childNamed(children, BENCHMARK_FILE, reading);
  return (file && fileBenchmarkRecords(file, reading)) ?? [];
}

/**
 * The `status` of the folder's "metadata.json", the same as `readResultRecord(children)?.status`
 * without checking the rest of the record: the model tree needs nothing else of each folder.
 */
export function readResultStatus(children: Children, reading: TreeReading): string | undefined {
  const json = jsonChild(children, METADATA_FILE, reading);
  return isRecord(json) && typeof json.status === 'string' ? json.status : undefined;
}

/**
 * The `status` of the first record of the folder's "benchmark.json", the same as
 * `readBenchmarkRecords(children)[0]?.status`.
 */
export function readFirstBenchmarkStatus(
  children: Children,
  reading: TreeReading,
): string | undefined {
  const json = jsonChild(children, BENCHMARK_FILE, reading);
  const first = Array.isArray(json) ? json.find(isRecord) : undefined;
  return isRecord(first) && typeof first.status === 'string' ? first.status : undefined;
}

/**
 * The `input_model_path` of the folder's "metadata.json": a string, undefined when the record
 * names none, or null when the folder has no readable record at all.
 */
export function readInputModelPath(
  children: Children,
  reading: TreeReading,
): string | undefined | null {
  const json = jsonChild(children, METADATA_FILE, reading);
  if (!isRecord(json)) return null;
  return typeof json.input_model_path === 'string' ? json.input_model_path : undefined;
}

function instantOf(record: { created?: unknown }): number {
  return typeof record.created === 'string' ? Date.parse(record.created) : Number.NaN;
}

/**
 * The first record of `sortNewestFirst(records)`: the earliest listed of those with the latest
 * `created`, else the first record when none has a readable one; undefined for none. Found in one
 * pass without sorting, as a model tree of many folders asks this of every folder's conversions.
 */
export function newestOf<T extends { created?: unknown }>(records: readonly T[]): T | undefined {
  let newest = records[0];
  let newestInstant = newest === undefined ? Number.NaN : instantOf(newest);
  for (let index = 1; index < records.length; index += 1) {
    const record = records[index];
    const instant = instantOf(record);
    // Comparisons with NaN are false: an undated record never wins, a dated one beats an undated.
    if (instant > newestInstant || (Number.isNaN(newestInstant) && !Number.isNaN(instant))) {
      newest = record;
      newestInstant = instant;
    }
  }
  return newest;
}

/** Latest `created` first; records without a readable one last; ties keep their order. */
export function sortNewestFirst<T extends { created?: unknown }>(records: readonly T[]): T[] {
  // Each date is read once, not at every comparison.
  const dated: { record: T; instant: number; order: number }[] = [];
  const undated: T[] = [];
  records.forEach((record, order) => {
    const instant = instantOf(record);
    if (Number.isNaN(instant)) undated.push(record);
    else dated.push({ record, instant, order });
  });
  dated.sort((a, b) => b.instant - a.instant || a.order - b.order);
  return [...dated.map((item) => item.record), ...undated];
}
