// The typed lines through a real bash: the project path and what the app holds reach the program
// as the very request given, whatever they hold; a request line that reaches the shell instead does
// nothing; the markers say what is missing; the install writes the program's exact text under its
// versioned name.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import {
  installLines,
  isSnapshotProjectPath,
  PROGRAM_NAME,
  requestLine,
  SNAPSHOT_PROGRAM,
  startLine,
} from './snapshotCommand';

let scratch = '';
afterEach(() => rmSync(scratch, { recursive: true, force: true }));

/**
 * A shell whose PATH holds bash's tools and, when asked, a python3 that records how it was called
 * (its own path first) and that, asked for its interpreter, names another such program elsewhere.
 */
function shell(withPython: boolean) {
  scratch = mkdtempSync(join(tmpdir(), 'snapshot-command-'));
  const bin = join(scratch, 'bin');
  const cache = join(scratch, 'cache');
  const interpreter = join(scratch, 'versions', 'python3.11');
  mkdirSync(bin);
  mkdirSync(join(interpreter, '..'));
  for (const tool of ['mkdir', 'base64', 'mv', 'rm', 'touch']) {
    execFileSync('ln', ['-s', execFileSync('which', [tool]).toString().trim(), join(bin, tool)]);
  }
  if (withPython) {
    const recorder =
      `#!/bin/sh\nif [ "$3" = -c ]; then echo '${interpreter}'; exit; fi\n` +
      `printf '%s\\0' "$0" "$@" > "${scratch}/args"\n`;
    writeFileSync(join(bin, 'python3'), recorder, { mode: 0o755 });
    writeFileSync(interpreter, recorder, { mode: 0o755 });
  }
  const run = (text: string, root = '/srv/the root') =>
    execFileSync('/bin/bash', ['--noprofile', '--norc'], {
      input: text,
      env: { PATH: bin, HOME: scratch, XDG_CACHE_HOME: cache, JUPYTER_SERVER_ROOT: root },
    }).toString();
  const args = () => readFileSync(join(scratch, 'args'), 'utf8').split('\0').slice(0, -1);
  return { run, args, program: join(cache, 'halyard', PROGRAM_NAME), bin, interpreter };
}

const HOSTILE = [
  'demo-project',
  "it's",
  'say "hi" $(touch pwned) `id` ${HOME}',
  'mödel \\ ; & | > < * ? [a] ~ !x #',
  'a/b c/d',
];

describe('the start line', () => {
  it.each(HOSTILE)(
    'hands the program %j in one request argument, with the held result',
    (project) => {
      const { run, args, program, bin } = shell(true);
      mkdirSync(join(program, '..'), { recursive: true });
      writeFileSync(program, '');
      const held = { now: 1.5, digest: "d'x" };
      expect(
        run(
          startLine({
            projectPath: project,
            nonce: 'abc123',
            held,
            deflate: true,
            idleSeconds: 120,
          }),
        ),
      ).toBe('');
      const [request, ...before] = args().reverse();
      expect(before.reverse()).toEqual([
        join(bin, 'python3'),
        '-I',
        '-S',
        program,
        '/srv/the root',
      ]);
      expect(JSON.parse(request)).toEqual({
        project,
        nonce: 'abc123',
        since: 1.5,
        digest: "d'x",
        deflate: true,
        idle: 120,
      });
      run(startLine({ projectPath: project, nonce: 'abc123', deflate: false, idleSeconds: 2.5 }));
      expect(JSON.parse(args().at(-1) ?? '')).toEqual({
        project,
        nonce: 'abc123',
        deflate: false,
        idle: 2.5,
      });
    },
  );

  it.each(HOSTILE)('types %j to the running program as a line a shell ignores', (project) => {
    const { run } = shell(true);
    const line = requestLine({
      projectPath: project,
      nonce: 'n5',
      deflate: true,
      idleSeconds: 120,
    });
    expect(line.match(/\n/g)).toEqual(['\n']);
    expect(JSON.parse(line.slice(1))).toMatchObject({ project, nonce: 'n5' });
    expect(run(`cd ${JSON.stringify(scratch)}\n${line}echo *\n`)).toBe('bin versions\n');
  });

  it('marks a missing python3 and a missing program, and never prints a marker in the echo', () => {
    const withPython = shell(true);
    const request = { projectPath: 'p', nonce: 'n1', deflate: true, idleSeconds: 120 };
    expect(withPython.run(startLine(request))).toBe('@@n1@@ABSENT\n');
    expect(startLine(request)).not.toContain('@@n1@@');
    expect(requestLine(request)).not.toContain('@@n1@@');
    const without = shell(false);
    expect(without.run(startLine({ ...request, nonce: 'n2' }))).toBe('@@n2@@NOPYTHON\n');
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
    if (!accepted)
      expect(() =>
        startLine({ projectPath: path, nonce: 'n', deflate: true, idleSeconds: 120 }),
      ).toThrow();
  });

  it.each([0, -1, 3601, Number.NaN])('refuses %s as an idle time', (idleSeconds) => {
    expect(() => startLine({ projectPath: 'p', nonce: 'n', deflate: true, idleSeconds })).toThrow();
    expect(() =>
      requestLine({ projectPath: 'p', nonce: 'n', deflate: true, idleSeconds }),
    ).toThrow();
  });
});

describe('the install', () => {
  it("writes the program's exact text under its versioned name", () => {
    const { run, program } = shell(true);
    expect(run(installLines('n3'))).toContain('@@n3@@INSTALLED');
    expect(readFileSync(program, 'utf8')).toBe(SNAPSHOT_PROGRAM);
    expect(PROGRAM_NAME).toMatch(/^project-snapshot-[0-9a-f]{16}\.py$/);
  });

  it('notes the interpreter python3 stands for, and starts python3 again once it is gone', () => {
    const { run, args, bin, interpreter } = shell(true);
    run(installLines('n6'));
    const request = { projectPath: 'p', nonce: 'n6', deflate: true, idleSeconds: 120 };
    run(startLine(request));
    expect(args()[0]).toBe(interpreter);
    rmSync(interpreter);
    run(startLine(request));
    expect(args()[0]).toBe(join(bin, 'python3'));
  });

  it('says FAILED when the cache folder cannot be made', () => {
    const { run, program } = shell(true);
    writeFileSync(join(program, '..', '..'), 'a file where the cache folder should be');
    expect(run(installLines('n4'))).toContain('@@n4@@FAILED');
  });
});
