// Types terminal texts into a real interactive bash under a pseudo-terminal, as a server terminal
// gets them, with the simulator's toolkit stand-in on the path: it records every call it receives
// and, in its dry run, acts on none, so any value at all can be sent and compared.

import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const simFolder = fileURLToPath(new URL('../../../../../sim/', import.meta.url));
const python = '/usr/bin/python3';
const typedTerminal = path.join(simFolder, 'typed_terminal.py');

/** Why the terminal cannot be driven on this machine, or null when it can. */
export function missingTools(): string | null {
  if (!existsSync(python)) return `${python} is missing`;
  if (!['/bin/bash', '/usr/bin/bash'].some((bash) => existsSync(bash))) return 'bash is missing';
  if (!existsSync(typedTerminal)) return `${typedTerminal} is missing`;
  return null;
}

/** One call the toolkit stand-in received, as it recorded it. */
export interface ToolkitCall {
  call: string;
  arguments: Record<string, unknown>;
}

export interface TypedRun {
  /** 0 when bash got through the whole text, 2 when it did not in time. */
  status: number | null;
  /** What the terminal showed: the echo of the typed text and the output. */
  transcript: string;
  calls: ToolkitCall[];
}

/**
 * Types `text` at once into a fresh `bash --noprofile --norc -i` working in `folder` (also its
 * HOME), and gives back the calls that reached the toolkit stand-in. `name` keeps the records of
 * runs in the same folder apart.
 */
export async function typeIntoBash(
  text: string,
  options: { folder: string; name: string; timeoutSeconds: number },
): Promise<TypedRun> {
  const callLog = path.join(options.folder, `${options.name}.calls.jsonl`);
  const env = {
    PATH: `${path.join(simFolder, 'bin')}:/usr/bin:/bin`,
    PYTHONPATH: path.join(simFolder, 'pylib'),
    PYTHONDONTWRITEBYTECODE: '1',
    HOME: options.folder,
    LANG: 'C.UTF-8',
    HALYARD_SIM_ROOT: options.folder,
    HALYARD_SIM_CALL_LOG: callLog,
    HALYARD_SIM_DRY_RUN: '1',
  };
  const child = spawn(python, [typedTerminal, '--timeout', String(options.timeoutSeconds)], {
    cwd: options.folder,
    env,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const output: Buffer[] = [];
  child.stdout.on('data', (chunk: Buffer) => output.push(chunk));
  const status = await new Promise<number | null>((resolve, reject) => {
    child.on('error', reject);
    child.on('close', resolve);
    child.stdin.end(text, 'utf8');
  });
  const calls = existsSync(callLog)
    ? readFileSync(callLog, 'ascii')
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => JSON.parse(line) as ToolkitCall)
    : [];
  return { status, transcript: Buffer.concat(output).toString('utf8'), calls };
}
