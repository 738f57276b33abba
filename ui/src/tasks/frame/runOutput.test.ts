import { describe, expect, it } from 'vitest';
import {
  appendOutput,
  OUTPUT_LIMIT,
  readRunOutput,
  RUN_END_COMMAND,
  SHOWN_LINES,
} from './runOutput';

// What a bash terminal shows for a typed script: its bracketed-paste switches, the here-document
// echoed behind continuation prompts, and the end command echoed as typed.
const echo = [
  "\x1b[?2004hbash-5.2# python - <<'EOF'",
  '\x1b[?2004l\r> ',
  '> halyard = Halyard(email="a@b.c", password="s3cret")',
  '> EOF',
  'echo "halyard-run-ended:$?"',
].join('\r\n');

describe('readRunOutput', () => {
  it.each([
    ['the echo only', `${echo}\r\n`, { exitStatus: null, heard: false, lastLines: [] }],
    [
      'a traceback and the end report',
      `${echo}\r\nTraceback (most recent call last):\r\n  File "<stdin>", line 9, in <module>\r\n\x1b[31mFileExistsError: The output folder /w/p/x already exists and is not empty.\x1b[0m\r\nhalyard-run-ended:1\r\n\x1b[?2004hbash-5.2# `,
      {
        exitStatus: 1,
        heard: true,
        lastLines: [
          'Traceback (most recent call last):',
          '  File "<stdin>", line 9, in <module>',
          'FileExistsError: The output folder /w/p/x already exists and is not empty.',
        ],
      },
    ],
    [
      'an end with nothing printed',
      `${echo}\r\nhalyard-run-ended:0\r\n`,
      { exitStatus: 0, heard: false, lastLines: [] },
    ],
    [
      'output still coming',
      `${echo}\r\n2024-01-01 | INFO | Signing in\r\n`,
      { exitStatus: null, heard: true, lastLines: ['2024-01-01 | INFO | Signing in'] },
    ],
    ['nothing', '', { exitStatus: null, heard: false, lastLines: [] }],
  ])('reads %s', (_, raw, expected) => {
    expect(readRunOutput(raw)).toEqual(expected);
  });

  it('never shows the echoed script, and keeps only the last lines', () => {
    const printed = Array.from({ length: SHOWN_LINES + 3 }, (_, at) => `line ${at}`);
    const output = readRunOutput(`${echo}\r\n${printed.join('\r\n')}\r\nhalyard-run-ended:2\r\n`);
    expect(output.lastLines).toEqual(printed.slice(-SHOWN_LINES));
    expect(output.lastLines.join('\n')).not.toContain('s3cret');
  });

  it('reads an end report split over two frames', () => {
    const kept = appendOutput(appendOutput('', `${echo}\r\nhalyard-run-en`), 'ded:127\r\n');
    expect(readRunOutput(kept).exitStatus).toBe(127);
  });

  it('reads no status from an end report cut anywhere before its line ends', () => {
    const whole = `${echo}\r\nhalyard-run-ended:127\r\n`;
    for (let cut = 0; cut < whole.length - 1; cut += 1) {
      expect(readRunOutput(whole.slice(0, cut)).exitStatus).toBeNull();
    }
    expect(readRunOutput(whole.slice(0, -1)).exitStatus).toBe(127);
    expect(readRunOutput(whole).exitStatus).toBe(127);
  });
});

describe('RUN_END_COMMAND', () => {
  it('shows no status in its own echo, only in what it prints', () => {
    expect(readRunOutput(`> EOF\r\n${RUN_END_COMMAND}`).exitStatus).toBeNull();
  });
});

describe('appendOutput', () => {
  it('keeps the newest text within the limit', () => {
    const kept = appendOutput('a'.repeat(OUTPUT_LIMIT), 'tail');
    expect(kept).toHaveLength(OUTPUT_LIMIT);
    expect(kept.endsWith('atail')).toBe(true);
  });
});
