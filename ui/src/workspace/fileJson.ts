// The JSON text of result files in the fetched project tree, parsed once per file entry and text.

import type { ContentsEntry } from './contentsEntry';
import { memo, type TreeReading } from './treeReading';
import { BENCHMARK_FILE, METADATA_FILE } from '../shared/vocabulary';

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

// Each value remembers the text it came from, so an entry given new text is read anew.

interface Cached<T> {
  text: string;
  value: T;
}

/** What `read` makes of a file's text, remembered in a reading per file entry and text. */
export function cachedReader<T>(
  name: string,
  read: (text: string, file: ContentsEntry, reading: TreeReading) => T,
): (file: ContentsEntry, reading: TreeReading) => T | undefined {
  const kind = memo<ContentsEntry, Cached<T>>(name);
  return (file, reading) => {
    const text = file.content;
    if (typeof text !== 'string') return undefined;
    const cached = reading.recall(kind, file);
    if (cached?.text === text) return cached.value;
    return reading.keep(kind, file, { text, value: read(text, file, reading) }).value;
  };
}

/** The JSON value of a file entry's text; undefined for a folder or text that is not JSON. */
export const fileJson = cachedReader('parsed file', parseJsonText);

/**
 * Parses a result file the project fetch has just read, so that the views derived from the tree
 * find it parsed: the fetch calls this as each file arrives, while its other reads are still in
 * flight, rather than every record of the project being parsed in one go when the first view is
 * derived from the finished tree. Files the views never read are left as text.
 */
export function readOnArrival(file: ContentsEntry, reading: TreeReading): void {
  if (file.name === METADATA_FILE || file.name === BENCHMARK_FILE) fileJson(file, reading);
}
