// Where a long name may be broken: at its separators, the natural breaks of names such as
// "yolox-s-coco_PR_GM_0.95" or "project/Compressed models/model", never inside a word or number.

const SEPARATOR = /[_\-/.(]/u;
const DIGIT = /\p{Nd}/u;

/** A character that ends one part of a name and starts the next. */
export const isNameSeparator = (char: string | undefined): boolean =>
  char !== undefined && SEPARATOR.test(char);

export const isSpace = (char: string | undefined): boolean =>
  char !== undefined && /\s/u.test(char);

/**
 * Whether a line may break before `chars[at]`: before a separator, so that the next line begins
 * with it, as it would in a path. Not inside a run of separators or after a space (the space is
 * the break there), and not at a decimal point.
 */
function breaksBefore(chars: readonly string[], at: number): boolean {
  const [before, char, after] = [chars[at - 1], chars[at], chars[at + 1]];
  if (at === 0 || !isNameSeparator(char)) return false;
  if (isNameSeparator(before) || isSpace(before)) return false;
  const decimalPoint =
    char === '.' && DIGIT.test(before) && after !== undefined && DIGIT.test(after);
  return !decimalPoint;
}

/** `text` in the pieces a line may break between; together they are `text` again. */
export function nameBreakPieces(text: string): string[] {
  const chars = [...text];
  const pieces: string[] = [];
  let piece = '';
  chars.forEach((char, at) => {
    if (breaksBefore(chars, at)) {
      pieces.push(piece);
      piece = '';
    }
    piece += char;
  });
  return piece === '' ? pieces : [...pieces, piece];
}
