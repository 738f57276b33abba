// Seeded random text built from what could break a script on its way through a terminal: quotes,
// backslashes, line breaks, control characters, shell syntax, a line reading EOF, Python string
// delimiters, the data-list marker and text outside ASCII.

/** A small seeded generator (mulberry32), so that a failing case can be run again. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function pick<T>(random: () => number, items: readonly T[]): T {
  return items[Math.floor(random() * items.length)];
}

/** `$CANARY` is replaced by a path that must not exist after the test. */
const pieces = [
  '"',
  "'",
  '\\',
  '\\"',
  '\\n',
  '\\u0041',
  '\n',
  '\r',
  '\r\n',
  '\t',
  'EOF',
  '\nEOF\n',
  'EOF\n',
  "\n'EOF'\n",
  '$(touch $CANARY)',
  '`touch $CANARY`',
  '$(printf x > $CANARY)',
  '${HOME}',
  '$HOME',
  "'''",
  '"""',
  '")\nimport os\nos.system("touch $CANARY")\n("',
  '\u2028',
  '\u2029',
  '\u0000',
  '\u0003',
  '\u0004',
  '\u0015',
  '\u0016',
  '\u0017',
  '\u001b[A',
  '\u007f',
  '\u0085',
  '\u009b',
  'é',
  '데이터',
  'Ωμέγα',
  '😀',
  '_del_',
  '"_del_',
  '_del_"',
  '!!',
  '!$',
  '!-1',
  '^x^y',
  '%s',
  '{0}',
  '#',
  ';',
  '&&',
  '|',
  '> ',
  '*',
  '~',
  ' ',
  '  ',
];

const printable = Array.from({ length: 95 }, (_, index) => String.fromCharCode(32 + index));

/** A text of up to `maxPieces` hostile pieces and printable characters. */
export function hostileText(random: () => number, canary: () => string, maxPieces = 6): string {
  const count = Math.floor(random() * (maxPieces + 1));
  let text = '';
  for (let index = 0; index < count; index += 1) {
    const piece = random() < 0.6 ? pick(random, pieces) : pick(random, printable);
    text += piece.replaceAll('$CANARY', () => canary());
  }
  return text;
}
