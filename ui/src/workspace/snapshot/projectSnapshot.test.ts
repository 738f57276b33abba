// The snapshot program itself, run by the system's Python with its input a pipe: how long it
// waits for the next request is what the last request asked for, and a request with an idle time
// out of bounds is none.

import { type ChildProcessWithoutNullStreams, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SNAPSHOT_PROGRAM } from './snapshotCommand';

let scratch = '';
let program: ChildProcessWithoutNullStreams | null = null;

beforeEach(() => {
  scratch = mkdtempSync(join(tmpdir(), 'snapshot-program-'));
  writeFileSync(join(scratch, 'program.py'), SNAPSHOT_PROGRAM);
  mkdirSync(join(scratch, 'root', 'p', 'Trained models', 'm'), { recursive: true });
});

afterEach(() => {
  program?.kill();
  rmSync(scratch, { recursive: true, force: true });
});

const request = (nonce: string, idle?: unknown) =>
  JSON.stringify({ project: 'p', nonce, deflate: false, ...(idle === undefined ? {} : { idle }) });

/** Starts the program on `first`; resolves its output and exit code once it has ended. */
function start(first: string) {
  const child = spawn('/usr/bin/python3', [
    '-I',
    '-S',
    join(scratch, 'program.py'),
    join(scratch, 'root'),
    first,
  ]);
  program = child;
  let output = '';
  const answered = (nonce: string) =>
    new Promise<void>((resolve) => {
      const check = () => {
        if (new RegExp(`@@${nonce}@@END \\d+\\n`).test(output)) resolve();
        else child.stdout.once('data', check);
      };
      check();
    });
  child.stdout.on('data', (chunk: Buffer) => {
    output += chunk.toString();
  });
  const ended = new Promise<{ code: number | null; output: string }>((resolve) => {
    child.on('close', (code) => resolve({ code, output }));
  });
  return { child, answered, ended };
}

describe('the snapshot program', () => {
  it('waits for the next request as long as the last request asked, then ends', async () => {
    // Asked for a long wait first: only the second request's short one lets the test end.
    const { child, answered, ended } = start(request('first', 600));
    await answered('first');
    child.stdin.write(`#${request('second', 0.5)}\n`);
    await answered('second');
    const { code, output } = await ended;
    expect(code).toBe(0);
    expect(output.match(/@@\w+@@BEGIN/g)).toEqual(['@@first@@BEGIN', '@@second@@BEGIN']);
  }, 20_000);

  it.each([0, -1, 3601, true, '5'])(
    'takes no request with the idle time %j',
    async (idle) => {
      const refused = await start(request('n', idle)).ended;
      expect(refused).toEqual({ code: 2, output: '' });

      const { child, answered, ended } = start(request('first', 0.5));
      await answered('first');
      child.stdin.write(`#${request('bad', idle)}\n`);
      const { code, output } = await ended;
      expect(code).toBe(0);
      expect(output).not.toContain('@@bad@@');
    },
    20_000,
  );
});
