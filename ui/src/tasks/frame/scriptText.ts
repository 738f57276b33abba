// Task scripts are typed into a server terminal, so everything a form holds reaches an interactive
// shell and then the Python parser. The rules here keep a value a value on that way: text goes
// only between the double quotes of a template, escaped so that it cannot close them or break a
// line; everything else in a script is the template's own text, a number in the shape the form
// filters allow, or a bare word the app chose itself. No value can therefore add a line to the
// here-document, end it early or run anything.

/**
 * The slots of one template line: «name» marks where a value goes. Whether a slot sits between
 * double quotes is read from the template text before it, so the compiler knows which slots take
 * text and which take Python code.
 */
type Flip<Quoted extends boolean> = Quoted extends true ? false : true;
type QuotedAfter<
  Text extends string,
  Quoted extends boolean,
> = Text extends `${string}"${infer Rest}` ? QuotedAfter<Rest, Flip<Quoted>> : Quoted;
type LineSlots<
  Line extends string,
  Quoted extends boolean = false,
> = Line extends `${infer Head}«${infer Name}»${infer Rest}`
  ? | (QuotedAfter<Head, Quoted> extends true ? { quoted: Name } : { bare: Name })
    | LineSlots<Rest, QuotedAfter<Head, Quoted>>
  : never;
type SlotsOf<Lines extends readonly string[]> = LineSlots<Lines[number]>;

/** Python code the app built itself; made only by the constructors below. */
export interface PythonCode {
  readonly pythonCode: string;
}

/** The values of a template: text for quoted slots, `PythonCode` for bare ones. */
export type SlotValues<Lines extends readonly string[]> = {
  readonly [Name in Extract<SlotsOf<Lines>, { quoted: string }>['quoted']]: string;
} & {
  readonly [Name in Extract<SlotsOf<Lines>, { bare: string }>['bare']]: PythonCode;
};

type Piece = { text: string } | { slot: string; quoted: boolean };

export interface ScriptTemplate<Lines extends readonly string[]> {
  readonly lines: Lines;
  /** Whether the script ends with a line break after its last line. */
  readonly finalLineBreak: boolean;
  readonly pieces: readonly (readonly Piece[])[];
}

/** Thrown for a value that a slot cannot take; a fault of the caller, never of the user. */
export class ScriptValueError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ScriptValueError';
  }
}

function parseLine(line: string): Piece[] {
  const pieces: Piece[] = [];
  let quoted = false;
  let rest = line;
  for (let open = rest.indexOf('«'); open >= 0; open = rest.indexOf('«')) {
    const close = rest.indexOf('»', open);
    if (close < 0) throw new ScriptValueError(`Unclosed slot in the template line "${line}"`);
    const text = rest.slice(0, open);
    for (const char of text) if (char === '"') quoted = !quoted;
    if (text !== '') pieces.push({ text });
    pieces.push({ slot: rest.slice(open + 1, close), quoted });
    rest = rest.slice(close + 1);
  }
  if (rest !== '') pieces.push({ text: rest });
  return pieces;
}

/**
 * A template: its lines as written (indentation included, tabs where the template has tabs),
 * with «name» where a value goes. Declare the lines `as const` so that their slots are typed.
 */
export function scriptTemplate<const Lines extends readonly string[]>(
  lines: Lines,
  options: { finalLineBreak: boolean },
): ScriptTemplate<Lines> {
  return { lines, finalLineBreak: options.finalLineBreak, pieces: lines.map(parseLine) };
}

// JSON leaves these raw; each would be lost or acted on by the terminal's line editor (DEL
// erases, C1 codes are taken as controls) or look like a line break in the code view.
const unsafeInJson = /[\u007f-\u009f\u2028\u2029]/g;

function unicodeEscape(char: string): string {
  return `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`;
}

/**
 * `value` as the body of a JSON string: backslash, double quote and every control character
 * escaped. Python reads the same escapes between double quotes, so it gets `value` back, and the
 * body holds no line break and no raw control character.
 */
export function jsonStringBody(value: string): string {
  return JSON.stringify(value).slice(1, -1).replace(unsafeInJson, unicodeEscape);
}

function code(text: string): PythonCode {
  return { pythonCode: text };
}

function isPythonCode(value: unknown): value is PythonCode {
  return typeof value === 'object' && value !== null && 'pythonCode' in value;
}

/** Inserts nothing, for an optional part of a line. */
export const noCode: PythonCode = code('');

/** Python's None, for a value the toolkit takes as absent. */
export const pythonNone: PythonCode = code('None');

const dottedName = /^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$/;

/**
 * A bare Python name such as an optimizer class or `CompressionMethod.PR_L2`. Only the app's own
 * choices become names; anything that is not a plain dotted name is refused.
 */
export function pythonName(name: string): PythonCode {
  if (!dottedName.test(name)) throw new ScriptValueError(`"${name}" is not a Python name`);
  return code(name);
}

const typedNumber = /^[0-9]*\.?[0-9]*$/;

/**
 * A number as the user typed it. The number fields accept only digits and one ".", and so does
 * this; an unfinished entry ("", ".") is shown as it stands, and the form keeps Run disabled
 * until it is a number. Leading zeros of a whole number are dropped, because Python refuses
 * "010" where it reads "10".
 */
export function pythonNumber(typed: string): PythonCode {
  if (!typedNumber.test(typed)) throw new ScriptValueError(`"${typed}" is not a typed number`);
  return code(/^[0-9]+$/.test(typed) ? typed.replace(/^0+(?=[0-9])/, '') : typed);
}

/** A number the app computed, written as JSON writes it. */
export function jsonNumber(value: number): PythonCode {
  if (!Number.isFinite(value)) throw new ScriptValueError(`${value} is not a finite number`);
  return code(JSON.stringify(value));
}

/** `name=value`; an optional argument without a value is left out with `noCode` instead. */
export function keywordArgument(name: string, value: PythonCode): PythonCode {
  return code(`${pythonName(name).pythonCode}=${value.pythonCode}`);
}

/** `value` as a double-quoted string written bare, where a template has no quotes of its own. */
export function pythonString(value: string): PythonCode {
  return code(`"${jsonStringBody(value)}"`);
}

/** Values that JSON and Python write alike: text, finite numbers, lists and records of them. */
export type DataValue =
  string | number | readonly DataValue[] | { readonly [key: string]: DataValue };

/** `value` as compact JSON (no spaces), keys in the record's order; Python reads the same. */
export function compactPythonData(value: DataValue): PythonCode {
  if (typeof value === 'string') return pythonString(value);
  if (typeof value === 'number') return jsonNumber(value);
  if (Array.isArray(value)) {
    return code(
      `[${value.map((item: DataValue) => compactPythonData(item).pythonCode).join(',')}]`,
    );
  }
  const fields = Object.entries(value).map(
    ([key, item]) => `${pythonString(key).pythonCode}:${compactPythonData(item).pythonCode}`,
  );
  return code(`{${fields.join(',')}}`);
}

/** One value of a `datas` entry: text and numbers are written as JSON, `PythonCode` bare. */
export type EntryValue = string | number | PythonCode;

function entryValue(value: EntryValue): string {
  return (isPythonCode(value) ? value : compactPythonData(value)).pythonCode;
}

/**
 * A list of records laid out as JSON with two spaces per level, the keys in the order given.
 * Values that must be bare Python (a toolkit enumeration member, None) are passed as
 * `PythonCode`, so no text, whatever it holds, can leave its quotes.
 */
export function pythonDataList(
  entries: readonly (readonly (readonly [key: string, value: EntryValue])[])[],
): PythonCode {
  if (entries.length === 0) return code('[]');
  const records = entries.map((entry) => {
    const fields = entry.map(
      ([key, value]) => `    ${pythonString(key).pythonCode}: ${entryValue(value)}`,
    );
    return ['  {', fields.join(',\n'), '  }'].join('\n');
  });
  return code(`[\n${records.join(',\n')}\n]`);
}

function insert(piece: Piece, values: Readonly<Record<string, unknown>>): string {
  if ('text' in piece) return piece.text;
  const value = values[piece.slot];
  if (piece.quoted) {
    if (typeof value !== 'string') {
      throw new ScriptValueError(`The quoted slot «${piece.slot}» takes text`);
    }
    return jsonStringBody(value);
  }
  if (!isPythonCode(value)) {
    throw new ScriptValueError(`The bare slot «${piece.slot}» takes Python code, not text`);
  }
  return value.pythonCode;
}

/** The plain script of `template` with `values` inserted: what the code view shows. */
export function renderScript<const Lines extends readonly string[]>(
  template: ScriptTemplate<Lines>,
  values: SlotValues<Lines>,
): string {
  const record = values as Readonly<Record<string, unknown>>;
  const lines = template.pieces.map((pieces) =>
    pieces.map((piece) => insert(piece, record)).join(''),
  );
  return lines.join('\n') + (template.finalLineBreak ? '\n' : '');
}

const HERE_DOCUMENT_END = 'EOF';

/**
 * Tabs become spaces up to the next multiple of `width` columns. A TAB typed into an interactive
 * bash asks for completion instead of reaching the here-document; Python does not mind the
 * spaces where templates indent with tabs (inside a call's parentheses).
 */
export function expandTabs(text: string, width = 4): string {
  return text
    .split('\n')
    .map((line) => {
      let column = 0;
      let expanded = '';
      for (const char of line) {
        if (char === '\t') {
          const spaces = width - (column % width);
          expanded += ' '.repeat(spaces);
          column += spaces;
        } else {
          expanded += char;
          column += 1;
        }
      }
      return expanded;
    })
    .join('\n');
}

/**
 * The text typed into a terminal to run `script`: a here-document for `python` whose quoted
 * delimiter keeps the shell from expanding anything inside. The script's lines are checked not
 * to end the here-document early, which values cannot do (they never break a line).
 */
export function terminalText(script: string): string {
  const typed = expandTabs(script);
  if (typed.split('\n').includes(HERE_DOCUMENT_END)) {
    throw new ScriptValueError(`A script line reads "${HERE_DOCUMENT_END}"`);
  }
  return `python - <<'${HERE_DOCUMENT_END}'\n${typed}\n${HERE_DOCUMENT_END}\n`;
}

/** What the code view shows in place of the account password. */
export const PASSWORD_MASK = '********';

/** `form` with its password replaced by the mask, for the script the code view shows. */
export function withMaskedPassword<Form extends { password: string }>(form: Form): Form {
  return { ...form, password: PASSWORD_MASK };
}

/** Thrown when a script is asked for a form its rules refuse; Run is disabled then. */
export class InvalidFormError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'InvalidFormError';
  }
}

/** What a form's schema must offer to guard the terminal text (a zod schema does). */
export interface FormCheck<Form> {
  safeParse: (form: Form) => { success: true } | { success: false; error: { message: string } };
}

/** The scripts of one task, all from the same form record. */
export interface ScriptGenerator<Form> {
  /** The plain script. */
  script: (form: Form) => string;
  /** The plain script with the password masked: the code view's text. */
  exampleCode: (form: Form) => string;
  /** The text to type into a terminal; throws `InvalidFormError` for a form its rules refuse. */
  terminalText: (form: Form) => string;
}

export function scriptGenerator<Form extends { password: string }>(
  script: (form: Form) => string,
  check: FormCheck<Form>,
): ScriptGenerator<Form> {
  return {
    script,
    exampleCode: (form) => script(withMaskedPassword(form)),
    terminalText: (form) => {
      const checked = check.safeParse(form);
      if (!checked.success) throw new InvalidFormError(checked.error.message);
      return terminalText(script(form));
    },
  };
}
