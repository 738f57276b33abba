// The JSON text of result files in the fetched project tree, parsed once per file entry and text.

import type { ContentsEntry } from './contentsEntry';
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

// The project tree is never changed once fetched, and the query cache keeps unchanged parts of a
// new answer as the same objects, so what is read from a file is remembered by object identity:
// a poll that changed nothing, or a second screen reading the same file, parses nothing again.
// Each cached value also remembers the text it came from, so an entry given new text is read anew.

interface Cached<T> {
  text: string;
  value: T;
}

/** What `read` makes of a file's text, remembered per file entry and text. */
export function cachedReader<T>(
  read: (text: string, file: ContentsEntry) => T,
): (file: ContentsEntry) => T | undefined {
  const cache = new WeakMap<ContentsEntry, Cached<T>>();
  return (file) => {
    const text = file.content;
    if (typeof text !== 'string') return undefined;
    const cached = cache.get(file);
    if (cached?.text === text) return cached.value;
    const value = read(text, file);
    cache.set(file, { text, value });
    return value;
  };
}

/** The JSON value of a file entry's text; undefined for a folder or text that is not JSON. */
export const fileJson = cachedReader(parseJsonText);

/**
 * Parses a result file the project fetch has just read, so that the views derived from the tree
 * find it parsed: the fetch calls this as each file arrives, while its other reads are still in
 * flight, rather than every record of the project being parsed in one go when the first view is
 * derived from the finished tree. Files the views never read are left as text.
 */
export function readOnArrival(file: ContentsEntry): void {
  if (file.name === METADATA_FILE || file.name === BENCHMARK_FILE) fileJson(file);
}
