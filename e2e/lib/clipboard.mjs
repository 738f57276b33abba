// The desktop's clipboard as another program sees it (see clipboard_reader.py).
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** The clipboard's text, or null when it holds none. Takes the keyboard focus for a moment. */
export async function readClipboard(env = process.env) {
  const script = fileURLToPath(new URL('./clipboard_reader.py', import.meta.url));
  const { stdout } = await run('/usr/bin/python3', [script], { env, timeout: 20000 });
  return JSON.parse(stdout);
}
