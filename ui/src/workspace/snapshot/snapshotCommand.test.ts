// The typed lines through a real bash: the project path and what the app holds reach the program
// as the very arguments given, whatever they hold; the markers say what is missing; the install
// writes the program's exact text under its versioned name.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import {
  installLines,
  isSnapshotProjectPath,
  PROGRAM_NAME,
  runLine,
  SNAPSHOT_PROGRAM,
} from './snapshotCommand';

let scratch = '';
afterEach(() => rmSync(scratch, { recursive: true, force: true }));

/** A shell whose PATH holds bash's tools and, when asked, a python3 that records its arguments. */
function shell(withPython: boolean) {
  scratch = mkdtempSync(join(tmpdir(), 'snapshot-command-'));
  const bin = join(scratch, 'bin');
  const cache = join(scratch, 'cache');
  mkdirSync(bin);
  for (const tool of ['mkdir', 'base64', 'mv', 'rm']) {
    execFileSync('ln', ['-s', execFileSync('which', [tool]).toString().trim(), join(bin, tool)]);
  }
  if (withPython) {
    writeFileSync(join(bin, 'python3'), `#!/bin/sh\nprintf '%s\\0' "$@" > "${scratch}/args"\n`, {
      mode: 0o755,
    });
  }
  const run = (text: string, root = '/srv/the root') =>
    execFileSync('/bin/bash', ['--noprofile', '--norc'], {
      input: text,
      env: { PATH: bin, HOME: scratch, XDG_CACHE_HOME: cache, JUPYTER_SERVER_ROOT: root },
    }).toString();
  const args = () => readFileSync(join(scratch, 'args'), 'utf8').split('\0').slice(0, -1);
  return { run, args, program: join(cache, 'halyard', PROGRAM_NAME) };
}

const HOSTILE = [
  'demo-project',
  "it's",
  'say "hi" $(touch pwned) `id` ${HOME}',
  'mödel \\ ; & | > < * ? [a] ~ !x #',
  'a/b c/d',
];

describe('the run line', () => {
  it.each(HOSTILE)('hands the program %j as one argument, with the held result', (project) => {
    const { run, args, program } = shell(true);
    mkdirSync(join(program, '..'), { recursive: true });
    writeFileSync(program, '');
    expect(run(runLine(project, 'abc123', { now: 1.5, digest: "d'x" }))).toBe('');
    expect(args()).toEqual(['-I', program, '/srv/the root', project, 'abc123', '1.5', "d'x"]);
    run(runLine(project, 'abc123'));
    expect(args()).toEqual(['-I', program, '/srv/the root', project, 'abc123']);
  });

  it('marks a missing python3 and a missing program, and never prints a marker in the echo', () => {
    const withPython = shell(true);
    expect(withPython.run(runLine('p', 'n1'))).toBe('@@n1@@ABSENT\n');
    expect(runLine('p', 'n1')).not.toContain('@@n1@@');
    const without = shell(false);
    expect(without.run(runLine('p', 'n2'))).toBe('@@n2@@NOPYTHON\n');
  });

  it.each([
    ['', false],
    ['.hidden', false],
    ['a/../b', false],
    ['a//b', false],
    ['a/.', false],
    ['line\nbreak', false],
    ['tab\there', false],
    ['a/b c', true],
    ['über', true],
  ])('takes %j as a project path: %s', (path, accepted) => {
    expect(isSnapshotProjectPath(path)).toBe(accepted);
    if (!accepted) expect(() => runLine(path, 'n')).toThrow();
  });
});

describe('the install', () => {
  it("writes the program's exact text under its versioned name", () => {
    const { run, program } = shell(true);
    expect(run(installLines('n3'))).toContain('@@n3@@INSTALLED');
    expect(readFileSync(program, 'utf8')).toBe(SNAPSHOT_PROGRAM);
    expect(PROGRAM_NAME).toMatch(/^project-snapshot-[0-9a-f]{16}\.py$/);
  });

  it('says FAILED when the cache folder cannot be made', () => {
    const { run, program } = shell(true);
    writeFileSync(join(program, '..', '..'), 'a file where the cache folder should be');
    expect(run(installLines('n4'))).toContain('@@n4@@FAILED');
  });
});
