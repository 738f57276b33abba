// Reading the fetched project tree: children by name, the records of result files, newest-first
// order.

import { type ContentsEntry, isRecord } from './contentsEntry';
import { cachedReader, fileJson } from './fileJson';
import {
  type BenchmarkRecord,
  type ResultRecord,
  toBenchmarkRecords,
  toResultRecord,
} from './resultRecords';
import { BENCHMARK_FILE, METADATA_FILE } from '../shared/vocabulary';

/** The `content` of an entry: a folder's children, a file's text, or nothing. */
export type Children = ContentsEntry[] | string | null | undefined;

// Like the parsed files (see fileJson.ts), name indexes and checked records are remembered by
// object identity: the fetched tree is never changed.

/** Folders with fewer children are searched in place; an index would cost more than it saves. */
const INDEXED_FOLDER_SIZE = 8;
const nameIndexes = new WeakMap<readonly ContentsEntry[], Map<string, ContentsEntry>>();

function nameIndex(children: readonly ContentsEntry[]): Map<string, ContentsEntry> {
  let index = nameIndexes.get(children);
  if (index === undefined) {
    index = new Map();
    // The first child of a name wins, as a search from the start would find it.
    for (const child of children) if (!index.has(child.name)) index.set(child.name, child);
    nameIndexes.set(children, index);
  }
  return index;
}

/** The first child of that name, when `children` is a folder's list. */
export function childNamed(
  children: Children | readonly ContentsEntry[],
  name: string,
): ContentsEntry | undefined {
  if (!Array.isArray(children)) return undefined;
  const list: readonly ContentsEntry[] = children;
  if (list.length < INDEXED_FOLDER_SIZE) return list.find((child) => child.name === name);
  return nameIndex(list).get(name);
}

/** The children of a folder entry; undefined for a file or a missing entry. */
export function childrenOf(entry: ContentsEntry | undefined): ContentsEntry[] | undefined {
  return Array.isArray(entry?.content) ? entry.content : undefined;
}

// The checked records share unknown fields with the parsed text; like the tree, none is changed.
const fileResultRecord = cachedReader((_, file) => toResultRecord(fileJson(file)));
const fileBenchmarkRecords = cachedReader((_, file) => toBenchmarkRecords(fileJson(file)));

/**
 * The parsed JSON text of the child of that name; undefined when `children` is text, when there
 * is no such child, when its content is not text, or when that text is not JSON.
 */
export function readJsonChild(children: Children, name: string): unknown {
  const file = childNamed(children, name);
  return file ? fileJson(file) : undefined;
}

/** The folder's "metadata.json" record. */
export function readResultRecord(children: Children): ResultRecord | undefined {
  const file = childNamed(children, METADATA_FILE);
  return file ? fileResultRecord(file) : undefined;
}

/** The records of the folder's "benchmark.json"; empty without one. */
export function readBenchmarkRecords(children: Children): BenchmarkRecord[] {
  const file = childNamed(children, BENCHMARK_FILE);
  return (file && fileBenchmarkRecords(file)) ?? [];
}

/**
 * The `status` of the folder's "metadata.json", the same as `readResultRecord(children)?.status`
 * without checking the rest of the record: the model tree needs nothing else of each folder.
 */
export function readResultStatus(children: Children): string | undefined {
  const file = childNamed(children, METADATA_FILE);
  const json = file ? fileJson(file) : undefined;
  return isRecord(json) && typeof json.status === 'string' ? json.status : undefined;
}

/**
 * The `status` of the first record of the folder's "benchmark.json", the same as
 * `readBenchmarkRecords(children)[0]?.status`.
 */
export function readFirstBenchmarkStatus(children: Children): string | undefined {
  const file = childNamed(children, BENCHMARK_FILE);
  const json = file ? fileJson(file) : undefined;
  const first = Array.isArray(json) ? json.find(isRecord) : undefined;
  return isRecord(first) && typeof first.status === 'string' ? first.status : undefined;
}

/**
 * The `input_model_path` of the folder's "metadata.json": a string, undefined when the record
 * names none, or null when the folder has no readable record at all.
 */
export function readInputModelPath(children: Children): string | undefined | null {
  const file = childNamed(children, METADATA_FILE);
  const json = file ? fileJson(file) : undefined;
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
