// What the snapshot program prints, read out of the terminal's output and checked before the app
// relies on it: the markers of one run, the result between them, and a tree that has the shape the
// contents interface gives. A file the program left out (unchanged since the held result) takes
// its text from the tree the app holds, and only when that tree lists it the same.

import { type ContentsEntry, isRecord } from '../contentsEntry';
import { markerOf } from './snapshotCommand';

/** The result text the app takes at most, past which the project is read over REST. */
export const MAX_RESULT_CHARS = 64 * 1024 * 1024;
const RESULT_FORMAT = 1;
const MAX_DEPTH = 64;

/** What a run of the typed line said. */
export type RunOutput =
  | { kind: 'result'; text: string }
  | { kind: 'marker'; word: 'NOPYTHON' | 'ABSENT' | 'FAILED' | 'INSTALLED' }
  | { kind: 'broken'; reason: string };

const WORDS = ['NOPYTHON', 'ABSENT', 'FAILED', 'INSTALLED'] as const;

/**
 * The run's output in `output` (the terminal's text so far, echo and prompts included) once it is
 * complete; undefined while it is not.
 */
export function readRunOutput(output: string, nonce: string): RunOutput | undefined {
  for (const word of WORDS) {
    const marker = markerOf(nonce, word);
    if (output.includes(`${marker}\r`) || output.includes(`${marker}\n`)) {
      return { kind: 'marker', word };
    }
  }
  const beginMarker = markerOf(nonce, 'BEGIN');
  const begin = output.indexOf(beginMarker);
  if (begin < 0) return undefined;
  const bodyStart = begin + beginMarker.length;
  const endMarker = `${markerOf(nonce, 'END')} `;
  const end = output.indexOf(endMarker, bodyStart);
  if (end < 0) return undefined;
  const lengthEnd = output.indexOf('\n', end);
  if (lengthEnd < 0) return undefined;
  const length = Number(output.slice(end + endMarker.length, lengthEnd).trim());
  const text = output.slice(bodyStart, end).replace(/[\r\n]/g, '');
  if (!Number.isSafeInteger(length) || text.length !== length) {
    return { kind: 'broken', reason: `the result lost characters (${text.length} of ${length})` };
  }
  return { kind: 'result', text };
}

/** A checked result: the whole tree, or the word that nothing changed. */
export type SnapshotResult =
  | { kind: 'tree'; now: number; digest: string; tree: ContentsEntry[] }
  | { kind: 'unchanged'; now: number; digest: string }
  | { kind: 'refused'; reason: string };

export class SnapshotInvalid extends Error {
  override name = 'SnapshotInvalid';
}

/** The page can inflate a zlib stream itself, so the program may send its result compressed. */
export const CAN_INFLATE = typeof DecompressionStream === 'function';

/**
 * The text of a result sent zlib-compressed in base64; throws `SnapshotInvalid` when it is not
 * one, or when it would inflate past `MAX_RESULT_CHARS`.
 */
export async function inflatedResult(base64: string): Promise<string> {
  let binary: string;
  try {
    binary = atob(base64);
  } catch {
    throw new SnapshotInvalid('the compressed result is no base64');
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  const inflate = new DecompressionStream('deflate');
  const writer = inflate.writable.getWriter();
  writer.write(bytes).catch(() => undefined);
  writer.close().catch(() => undefined);
  const reader = inflate.readable.getReader();
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const parts: string[] = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > MAX_RESULT_CHARS) throw new SnapshotInvalid('the result is too large');
      parts.push(decoder.decode(value, { stream: true }));
    }
    parts.push(decoder.decode());
  } catch (error) {
    await reader.cancel().catch(() => undefined);
    if (error instanceof SnapshotInvalid) throw error;
    throw new SnapshotInvalid('the compressed result does not inflate');
  }
  return parts.join('');
}

const isText = (value: unknown) => typeof value === 'string';
const isTextOrNull = (value: unknown) => value === null || typeof value === 'string';

function checkEntry(value: unknown, parent: string, depth: number): ContentsEntry {
  const where = `an entry of "${parent}"`;
  if (!isRecord(value)) throw new SnapshotInvalid(`${where} is not an object`);
  const { name, path, type, content } = value;
  if (!isText(name) || path !== `${parent}/${String(name)}`) {
    throw new SnapshotInvalid(`${where} has a wrong name or path`);
  }
  if (!isText(value.last_modified) || !isText(value.created) || !isTextOrNull(value.mimetype)) {
    throw new SnapshotInvalid(`"${path}" has wrong dates or type`);
  }
  if (typeof value.writable !== 'boolean' || value.format !== null) {
    throw new SnapshotInvalid(`"${path}" has wrong fields`);
  }
  if (type === 'directory') {
    if (value.size !== null) throw new SnapshotInvalid(`"${path}" has a size`);
    return { ...value, content: checkEntries(content, path, depth + 1) } as ContentsEntry;
  }
  if (type !== 'file' || typeof value.size !== 'number') {
    throw new SnapshotInvalid(`"${path}" is neither a folder nor a file`);
  }
  if (content !== undefined && !isText(content)) {
    throw new SnapshotInvalid(`"${path}" has content that is no text`);
  }
  return value as unknown as ContentsEntry;
}

function checkEntries(value: unknown, parent: string, depth: number): ContentsEntry[] {
  if (depth > MAX_DEPTH) throw new SnapshotInvalid(`folders nested deeper than ${MAX_DEPTH}`);
  if (!Array.isArray(value)) throw new SnapshotInvalid(`"${parent}" has no list of children`);
  return value.map((item) => checkEntry(item, parent, depth));
}

/** The result of a run for `projectPath`, checked; throws `SnapshotInvalid` when it is not one. */
export function parseSnapshotResult(text: string, projectPath: string): SnapshotResult {
  if (text.length > MAX_RESULT_CHARS) throw new SnapshotInvalid('the result is too large');
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    throw new SnapshotInvalid('the result is no JSON');
  }
  if (!isRecord(json) || json.format !== RESULT_FORMAT) {
    throw new SnapshotInvalid('the result is of an unknown format');
  }
  if (typeof json.error === 'string') {
    const detail = typeof json.detail === 'string' ? `: ${json.detail}` : '';
    return { kind: 'refused', reason: `${json.error}${detail}` };
  }
  const { now, digest } = json;
  if (typeof now !== 'number' || !Number.isFinite(now) || typeof digest !== 'string') {
    throw new SnapshotInvalid('the result has no time or digest');
  }
  if (json.unchanged === true) return { kind: 'unchanged', now, digest };
  return { kind: 'tree', now, digest, tree: checkEntries(json.tree, projectPath, 0) };
}

function filesByPath(tree: readonly ContentsEntry[], into = new Map<string, ContentsEntry>()) {
  for (const entry of tree) {
    if (Array.isArray(entry.content)) filesByPath(entry.content, into);
    else into.set(entry.path, entry);
  }
  return into;
}

/**
 * The tree with every left-out text taken from `held`, where `held` lists that file with the same
 * time of change and size; throws `SnapshotInvalid` when it does not.
 */
export function withHeldTexts(
  tree: ContentsEntry[],
  held: readonly ContentsEntry[] | undefined,
): ContentsEntry[] {
  let heldFiles: Map<string, ContentsEntry> | undefined;
  const fill = (entries: ContentsEntry[]): ContentsEntry[] =>
    entries.map((entry) => {
      if (Array.isArray(entry.content)) return { ...entry, content: fill(entry.content) };
      if (entry.content !== undefined) return entry;
      heldFiles ??= filesByPath(held ?? []);
      const before = heldFiles.get(entry.path);
      if (
        before === undefined ||
        typeof before.content !== 'string' ||
        before.last_modified !== entry.last_modified ||
        before.size !== entry.size
      ) {
        throw new SnapshotInvalid(`"${entry.path}" was left out but is not held as listed`);
      }
      return { ...entry, content: before.content };
    });
  return fill(tree);
}

/** Whether every text in `sent` is the one `held` has for that path. */
export function sentTextsHeld(
  sent: readonly ContentsEntry[],
  held: readonly ContentsEntry[],
): boolean {
  let heldFiles: Map<string, ContentsEntry> | undefined;
  const same = (entries: readonly ContentsEntry[]): boolean =>
    entries.every((entry) => {
      if (Array.isArray(entry.content)) return same(entry.content);
      if (typeof entry.content !== 'string') return true;
      heldFiles ??= filesByPath(held);
      return heldFiles.get(entry.path)?.content === entry.content;
    });
  return same(sent);
}
