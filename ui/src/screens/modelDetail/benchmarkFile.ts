// Removing one record from a "benchmark.json" without touching the others. The toolkit writes the
// file (a JSON list, two-space indentation); the app cuts the one record out of the text, so
// every other record keeps its exact bytes and the file keeps the toolkit's layout.

import { parseJsonText } from '../../workspace/fileJson';
import { type BenchmarkRecord, toBenchmarkRecords } from '../../workspace/resultRecords';

export type BenchmarkRemoval =
  /** The file's new text. */
  | { kind: 'rewrite'; text: string }
  /** The record was the file's last one: the file goes. */
  | { kind: 'deleteFile' }
  /** No record of the file is the one shown: someone removed it already. */
  | { kind: 'notFound' };

/** Where each item of the text's top-level list stands: [start, end). Null for any other text. */
export function listItemSpans(text: string): [number, number][] | null {
  const items: [number, number][] = [];
  let depth = 0;
  let closed = false;
  let inString = false;
  let escaped = false;
  let itemStart = -1;
  let lastSolid = -1;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
      lastSolid = i;
      continue;
    }
    if (c === ' ' || c === '\n' || c === '\r' || c === '\t') continue;
    if (depth === 0) {
      if (closed || c !== '[') return null;
      depth = 1;
      continue;
    }
    if (depth === 1 && (c === ',' || c === ']')) {
      if (itemStart >= 0) items.push([itemStart, lastSolid + 1]);
      else if (c === ',' || items.length > 0) return null;
      itemStart = -1;
      if (c === ']') {
        depth = 0;
        closed = true;
      }
      continue;
    }
    if (depth === 1 && itemStart < 0) itemStart = i;
    if (c === '"') inString = true;
    else if (c === '[' || c === '{') depth += 1;
    else if (c === ']' || c === '}') depth -= 1;
    lastSolid = i;
  }
  return closed && !inString ? items : null;
}

// Added by the app from the folder the record was read from; never part of the file's record.
const folderFields = new Set(['created', 'path', 'name']);

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a).filter((key) => a[key as keyof typeof a] !== undefined);
  const keysB = Object.keys(b).filter((key) => b[key as keyof typeof b] !== undefined);
  if (keysA.length !== keysB.length) return false;
  return keysA.every((key) =>
    sameValue(a[key as keyof typeof a], (b as Record<string, unknown>)[key]),
  );
}

function withoutFolderFields(record: object): Record<string, unknown> {
  return Object.fromEntries(Object.entries(record).filter(([key]) => !folderFields.has(key)));
}

/**
 * Whether `candidate`, an item of the file, is the record the panel shows. The toolkit gives each
 * run an id, which stays while the run rewrites its record; without one the whole record counts.
 */
export function isShownRecord(candidate: unknown, shown: BenchmarkRecord): boolean {
  const id = shown.benchmark_id;
  if (typeof id === 'string' && id !== '') {
    return (
      typeof candidate === 'object' &&
      candidate !== null &&
      (candidate as Record<string, unknown>).benchmark_id === id
    );
  }
  const [checked] = toBenchmarkRecords([candidate]);
  return (
    checked !== undefined && sameValue(withoutFolderFields(checked), withoutFolderFields(shown))
  );
}

/** The file's text without the record shown; fails when the text is not a JSON list. */
export function removeBenchmarkRecord(text: string, shown: BenchmarkRecord): BenchmarkRemoval {
  const spans = listItemSpans(text);
  if (spans === null) throw new Error('The benchmark file is not a JSON list.');
  const index = spans.findIndex(([start, end]) =>
    isShownRecord(parseJsonText(text.slice(start, end)), shown),
  );
  if (index < 0) return { kind: 'notFound' };
  if (spans.length === 1) return { kind: 'deleteFile' };
  // The separator before the record goes with it; the first record takes the one after it.
  const [from, to] =
    index > 0 ? [spans[index - 1][1], spans[index][1]] : [spans[0][0], spans[1][0]];
  return { kind: 'rewrite', text: text.slice(0, from) + text.slice(to) };
}
