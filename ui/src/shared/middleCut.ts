// Names that differ only at their end (yolox-s-coco_PR_GM_0.5 and …_0.95, one device in FP16 and
// in FP32) must stay told apart when there is no room for all of them: they are cut in the middle,
// keeping the end from a natural break (a separator) on.

import { isNameSeparator, isSpace } from './nameBreaks';

/** The longest end kept whole. */
export const TAIL_LIMIT = 12;
/** A cut keeps at least this much of the beginning. */
const MIN_HEAD = 6;

const isBreak = (char: string) => isSpace(char) || isNameSeparator(char);

/**
 * Where the kept end of `chars` begins: at the earliest break that leaves at most `most`
 * characters (a space itself left out, other separators kept), else the last `most` characters.
 */
function tailStart(chars: readonly string[], most: number): number {
  const earliest = Math.max(1, chars.length - most);
  // A space just before the earliest start still counts: it is left out of the end.
  for (let at = earliest - 1; at < chars.length; at += 1) {
    if (!isBreak(chars[at])) continue;
    const start = isSpace(chars[at]) ? at + 1 : at;
    if (start >= earliest && start < chars.length) return start;
  }
  return earliest;
}

/**
 * The beginning that may be cut and the end that is kept whole, for a label whose beginning the
 * drawing shortens with an ellipsis; together they are `text` again.
 */
export function splitForMiddleCut(text: string): { head: string; tail: string } {
  const chars = [...text];
  if (chars.length <= TAIL_LIMIT + MIN_HEAD) return { head: text, tail: '' };
  const start = tailStart(chars, TAIL_LIMIT);
  return { head: chars.slice(0, start).join(''), tail: chars.slice(start).join('') };
}

/** `text` in at most `limit` characters: its beginning, "…" and its distinguishing end. */
export function middleCut(text: string, limit: number): string {
  const chars = [...text];
  if (chars.length <= limit) return text;
  if (limit < MIN_HEAD + 2) return `${chars.slice(0, Math.max(0, limit - 1)).join('')}…`;
  const start = tailStart(chars, Math.min(TAIL_LIMIT, limit - 1 - MIN_HEAD));
  const tail = chars.slice(start);
  const head = chars
    .slice(0, limit - 1 - tail.length)
    .join('')
    .trimEnd();
  return `${head}…${tail.join('')}`;
}
