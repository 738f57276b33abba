// Reading the fetched project tree: children by name, the text of JSON files, newest-first order.

import type { ContentsEntry } from './contentsEntry';
import {
  type BenchmarkRecord,
  type ResultRecord,
  toBenchmarkRecords,
  toResultRecord,
} from './resultRecords';
import { BENCHMARK_FILE, METADATA_FILE } from '../shared/vocabulary';

/** The `content` of an entry: a folder's children, a file's text, or nothing. */
export type Children = ContentsEntry[] | string | null | undefined;

// Python's json module writes NaN and Infinity for a diverged loss; such a file is still read,
// with those values as null, rather than losing the whole record.
const stringOrNonFinite = /"(?:[^"\\]|\\.)*"|-?Infinity|NaN/g;

/** The JSON value of `text`; undefined when it is not JSON. */
export function parseJsonText(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    try {
      const repaired = text.replace(stringOrNonFinite, (token) =>
        token.startsWith('"') ? token : 'null',
      );
      return JSON.parse(repaired) as unknown;
    } catch {
      return undefined;
    }
  }
}

/** The child of that name, when `children` is a folder's list. */
export function childNamed(children: Children, name: string): ContentsEntry | undefined {
  return Array.isArray(children) ? children.find((child) => child.name === name) : undefined;
}

/** The children of a folder entry; undefined for a file or a missing entry. */
export function childrenOf(entry: ContentsEntry | undefined): ContentsEntry[] | undefined {
  return Array.isArray(entry?.content) ? entry.content : undefined;
}

/**
 * The parsed JSON text of the child of that name; undefined when `children` is text, when there
 * is no such child, when its content is not text, or when that text is not JSON.
 */
export function readJsonChild(children: Children, name: string): unknown {
  const content = childNamed(children, name)?.content;
  return typeof content === 'string' ? parseJsonText(content) : undefined;
}

/** The folder's "metadata.json" record. */
export function readResultRecord(children: Children): ResultRecord | undefined {
  return toResultRecord(readJsonChild(children, METADATA_FILE));
}

/** The records of the folder's "benchmark.json"; empty without one. */
export function readBenchmarkRecords(children: Children): BenchmarkRecord[] {
  return toBenchmarkRecords(readJsonChild(children, BENCHMARK_FILE));
}

function instantOf(record: { created?: unknown }): number {
  return typeof record.created === 'string' ? Date.parse(record.created) : Number.NaN;
}

/** Latest `created` first; records without a readable one last; ties keep their order. */
export function sortNewestFirst<T extends { created?: unknown }>(records: readonly T[]): T[] {
  const dated = records.filter((record) => !Number.isNaN(instantOf(record)));
  const undated = records.filter((record) => Number.isNaN(instantOf(record)));
  return [...dated.sort((a, b) => instantOf(b) - instantOf(a)), ...undated];
}
