/** One file or folder as the Jupyter contents interface describes it (only the fields we read). */
export interface ContentsEntry {
  name: string;
  /** From the server's root folder, "/"-joined, no leading "/". */
  path: string;
  /** "directory" for a folder; anything else is a file. */
  type: string;
  /** ISO 8601 date-time; may be missing. */
  created?: string | null;
  mimetype?: string | null;
  /**
   * When the entry last changed (ISO 8601) and a file's bytes, as the server lists them; only a
   * hint of change (see `listedAsRead`), so not checked on the way in and never shown.
   */
  last_modified?: unknown;
  size?: unknown;
  /**
   * A folder read by its path: its children. A file read by its path: its text. In a listing:
   * null. In the project tree: children of folders, text (or null) of JSON files.
   */
  content?: ContentsEntry[] | string | null;
  /**
   * Set by the project fetch on an entry it could not read (its name cannot be sent, or the
   * server refused that path): why, in words. Such a folder is in the tree without children and
   * such a file without text. Never part of a server answer.
   */
  unreadable?: string;
}

/** A JSON object (not null, not an array). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isOptionalText(value: unknown): boolean {
  return value === undefined || value === null || typeof value === 'string';
}

/** Checks the shape of a server answer before the rest of the app relies on it. */
export function isContentsEntry(value: unknown): value is ContentsEntry {
  if (!isRecord(value)) return false;
  if (typeof value.name !== 'string' || typeof value.path !== 'string') return false;
  if (typeof value.type !== 'string') return false;
  if (!isOptionalText(value.created) || !isOptionalText(value.mimetype)) return false;
  const content = value.content;
  return Array.isArray(content) ? content.every(isContentsEntry) : isOptionalText(content);
}

/**
 * Whether a listing shows a file as it was when `read` was made of it: same kind, same time of
 * last change and same size. A listing without both gives no proof, so the file counts as changed.
 * A rewrite that keeps the size within the server's time resolution cannot be seen here at all;
 * contents polling covers it with a periodic full read.
 */
export function listedAsRead(listed: ContentsEntry, read: ContentsEntry | undefined): boolean {
  if (read === undefined || read.type !== listed.type) return false;
  const { last_modified: modified, size } = listed;
  if (typeof modified !== 'string' || typeof size !== 'number') return false;
  return read.last_modified === modified && read.size === size;
}
