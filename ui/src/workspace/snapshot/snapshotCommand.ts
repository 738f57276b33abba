// The lines typed into the snapshot terminal. The program is a fixed text installed once per server
// under a name made from that text, so an app with a newer program installs it beside the older
// one; what varies per run (the project, the run's marker word, what the app already holds) only
// ever reaches the shell as one quoted argument, and the running program as a line of data, never
// as code.

import programText from './projectSnapshot.py?raw';

export const SNAPSHOT_PROGRAM = programText;

/** FNV-1a, 64 bits: names a version of the program, as a content hash names a file. */
function textHash(text: string): string {
  let hash = 0xcbf29ce484222325n;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, '0');
}

/** Where the program lives on the server: the user's cache folder, outside every project. */
export const PROGRAM_FOLDER = '"${XDG_CACHE_HOME:-$HOME/.cache}/halyard"';
export const PROGRAM_NAME = `project-snapshot-${textHash(SNAPSHOT_PROGRAM)}.py`;
const PROGRAM_FILE = `${PROGRAM_FOLDER}/${PROGRAM_NAME}`;
/**
 * The interpreter python3 stood for when the program was installed. A python3 on the PATH is often
 * a version manager's script that costs a second and more before Python starts; the interpreter
 * itself starts in a tenth of that. Used while it is there; python3 again when it is gone.
 */
const INTERPRETER_FILE = `${PROGRAM_FOLDER}/python3-path`;

/**
 * A project path the program accepts and the shell can take as one quoted word: "/"-separated
 * names, none empty, none "." or "..", none hidden, no control characters.
 */
export function isSnapshotProjectPath(path: string): boolean {
  if (path.length === 0 || path.length > 4096) return false;
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f]/.test(path)) return false;
  return path.split('/').every((part) => part !== '' && !part.startsWith('.'));
}

/** One shell word that stands for `text` exactly, whatever it holds. */
export function shellQuote(text: string): string {
  return `'${text.replace(/'/g, `'\\''`)}'`;
}

/** What the app holds of the project from the program's last result. */
export interface HeldSnapshot {
  now: number;
  digest: string;
}

/** The marker lines of a run: `@@<nonce>@@<word>`. The typed line never holds one whole. */
export function markerOf(nonce: string, word: string): string {
  return `@@${nonce}@@${word}`;
}

/**
 * One request to the program: which project, the word that marks its answer, what is held, and how
 * long the program waits for the next request before it ends.
 */
export interface SnapshotRequest {
  projectPath: string;
  nonce: string;
  held?: HeldSnapshot;
  /** The answer comes zlib-compressed in base64, a tenth of the text through the terminal. */
  deflate: boolean;
  idleSeconds: number;
}

function requestText({ projectPath, nonce, held, deflate, idleSeconds }: SnapshotRequest): string {
  if (!isSnapshotProjectPath(projectPath)) throw new Error('not a project path');
  if (!/^[A-Za-z0-9]{1,64}$/.test(nonce)) throw new Error('not a marker word');
  if (!(idleSeconds > 0 && idleSeconds <= 3600)) throw new Error('not an idle time');
  return JSON.stringify({
    project: projectPath,
    nonce,
    ...(held ? { since: held.now, digest: held.digest } : {}),
    deflate,
    idle: idleSeconds,
  });
}

/**
 * The line that starts the program in place of the shell, answering `request` first and then
 * staying for the next ones (see `requestLine`); or that says by a marker why it cannot: no python3
 * on the terminal's PATH, or the program not installed yet. The program ending ends the terminal.
 */
export function startLine(request: SnapshotRequest): string {
  const text = shellQuote(requestText(request));
  const marker = (word: string) => `printf '@@%s@@${word}\\n' ${request.nonce}`;
  return (
    `if ! command -v python3 >/dev/null 2>&1; then ${marker('NOPYTHON')}; ` +
    `elif [ ! -f ${PROGRAM_FILE} ]; then ${marker('ABSENT')}; ` +
    `else p=; read -r p 2>/dev/null < ${INTERPRETER_FILE}; [ -x "$p" ] || p=python3; ` +
    `exec "$p" -I -S ${PROGRAM_FILE} "$JUPYTER_SERVER_ROOT" ${text} 2>/dev/null || ` +
    `${marker('FAILED')}; fi\n`
  );
}

/**
 * A request typed to the program once it runs: one line, data only, never code. Its leading "#"
 * makes it a comment should the line ever reach a shell instead.
 */
export function requestLine(request: SnapshotRequest): string {
  return `#${requestText(request)}\n`;
}

/**
 * The lines that install the program: written to a temporary name and renamed, so a broken-off
 * install never leaves a program under its real name; then the marker `INSTALLED` (or `FAILED`),
 * and the interpreter python3 stands for is noted for the next starts.
 */
export function installLines(nonce: string): string {
  const encoded = btoa(String.fromCharCode(...new TextEncoder().encode(SNAPSHOT_PROGRAM)));
  const lines = encoded.match(/.{1,76}/g) ?? [];
  const temporary = `${PROGRAM_FILE}.$$`;
  const interpreterTemporary = `${INTERPRETER_FILE}.$$`;
  return (
    `mkdir -p -m 700 ${PROGRAM_FOLDER} && base64 -d > ${temporary} <<'HALYARD_PROGRAM_END' && ` +
    `mv -f ${temporary} ${PROGRAM_FILE} && printf '@@%s@@INSTALLED\\n' ${nonce} || ` +
    `{ rm -f ${temporary}; printf '@@%s@@FAILED\\n' ${nonce}; }\n` +
    `${lines.join('\n')}\nHALYARD_PROGRAM_END\n` +
    `python3 -I -S -c 'import sys; print(sys.executable)' > ${interpreterTemporary} 2>/dev/null && ` +
    `mv -f ${interpreterTemporary} ${INTERPRETER_FILE} || rm -f ${interpreterTemporary}\n`
  );
}
