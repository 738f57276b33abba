// Python colouring for the example code: highlight.js finds the tokens, and its output is read
// back into plain text segments so the view never injects markup built from form values.

import hljs from 'highlight.js/lib/core';
import python from 'highlight.js/lib/languages/python';

/** The dark Nord colours of the example code. */
export const nordColours = {
  text: '#D8DEE9',
  keyword: '#81A1C1',
  string: '#A3BE8C',
  number: '#B48EAD',
  functionName: '#88C0D0',
  type: '#8FBCBB',
  comment: '#4C566A',
} as const;

export interface CodeSegment {
  text: string;
  colour: string;
}

// Scopes not listed take the colour of the span around them (e.g. a function's parameters);
// the code inside an f-string's braces is code again, not string.
const scopeColours: ReadonlyMap<string, string> = new Map([
  ['keyword', nordColours.keyword],
  ['literal', nordColours.keyword],
  ['string', nordColours.string],
  ['subst', nordColours.text],
  ['number', nordColours.number],
  ['title.function', nordColours.functionName],
  ['title.class', nordColours.type],
  ['type', nordColours.type],
  ['built_in', nordColours.type],
  ['comment', nordColours.comment],
]);

const highlighter = hljs.newInstance();
highlighter.registerLanguage('python', python);

/** "hljs-title function_ invoke__" is the scope "title.function.invoke". */
function scopeOf(className: string): string {
  const [first = '', ...rest] = className.split(' ');
  return [first.replace(/^hljs-/, ''), ...rest.map((part) => part.replace(/_+$/, ''))].join('.');
}

/** The colour of the most specific listed scope: "title.function.invoke" is a "title.function". */
export function scopeColour(scope: string): string | undefined {
  const parts = scope.split('.');
  for (let length = parts.length; length > 0; length -= 1) {
    const colour = scopeColours.get(parts.slice(0, length).join('.'));
    if (colour !== undefined) return colour;
  }
  return undefined;
}

const entities: Readonly<Record<string, string>> = {
  '&amp;': '&',
  '&lt;': '<',
  '&gt;': '>',
  '&quot;': '"',
  '&#x27;': "'",
};

function unescape(html: string): string {
  return html.replace(/&[^;]*;/g, (entity) => {
    const text = entities[entity];
    if (text === undefined) throw new Error(`unexpected entity ${entity}`);
    return text;
  });
}

const piece = /<span class="([^"]*)">|<\/span>|[^<]+/y;

/** Reads highlight.js markup, which holds only spans and escaped text, into segments. */
function segmentsOf(html: string): CodeSegment[] {
  const colours: string[] = [nordColours.text];
  const segments: CodeSegment[] = [];
  piece.lastIndex = 0;
  while (piece.lastIndex < html.length) {
    const match = piece.exec(html);
    if (match === null) throw new Error(`unexpected markup at ${piece.lastIndex}`);
    const [whole, className] = match;
    const current = colours[colours.length - 1];
    if (className !== undefined) {
      colours.push(scopeColour(scopeOf(className)) ?? current);
    } else if (whole === '</span>') {
      if (colours.length === 1) throw new Error('unbalanced span');
      colours.pop();
    } else {
      const text = unescape(whole);
      const last = segments[segments.length - 1];
      if (last?.colour === current) last.text += text;
      else segments.push({ text, colour: current });
    }
  }
  if (colours.length !== 1) throw new Error('unclosed span');
  return segments;
}

/** The code as coloured segments whose texts, joined, give back `code` exactly. */
export function highlightPython(code: string): CodeSegment[] {
  if (code === '') return [];
  try {
    const { value } = highlighter.highlight(code, { language: 'python', ignoreIllegals: true });
    return segmentsOf(value);
  } catch (error) {
    // Uncoloured code is still the right code.
    console.warn('The example code could not be coloured:', error);
    return [{ text: code, colour: nordColours.text }];
  }
}
