import { describe, expect, it } from 'vitest';
import { LineAssembler, MarkedLineWatch, MarkerWatch, scanMarkers } from './terminalOutput';

/** Every way to cut `text` into `parts` frames (empty frames included). */
function cuts(text: string, parts: 2 | 3): string[][] {
  const ways: string[][] = [];
  for (let a = 0; a <= text.length; a += 1) {
    if (parts === 2) {
      ways.push([text.slice(0, a), text.slice(a)]);
      continue;
    }
    for (let b = a; b <= text.length; b += 1) {
      ways.push([text.slice(0, a), text.slice(a, b), text.slice(b)]);
    }
  }
  return ways;
}

/** The hits of `frames` heard in turn, each as "marker@end in the whole stream". */
function heard(markers: readonly string[], frames: readonly string[]): string[] {
  const watch = new MarkerWatch(markers);
  let offset = 0;
  return frames.flatMap((frame) => {
    const hits = watch.hear(frame).map(({ marker, end }) => `${marker}@${offset + end}`);
    offset += frame.length;
    return hits;
  });
}

const DONE = 'The folder has been created.';
const END = 'run-ended:';

describe('markers in a stream cut into frames', () => {
  it.each([
    {
      case: 'a marker once, among other output',
      markers: [DONE],
      stream: `epoch 3\r\n${DONE}\r\n$ `,
      expected: [`${DONE}@37`],
    },
    {
      // The typed line is echoed before the output; it spells the marker in two pieces.
      case: 'the echo of a typed line, then the marker it prints',
      markers: [DONE],
      stream: `$ print("The folder " + "has been created.")\r\n${DONE}\r\n`,
      expected: [`${DONE}@74`],
    },
    {
      case: 'a marker twice, back to back',
      markers: [DONE],
      stream: `${DONE}${DONE}`,
      expected: [`${DONE}@28`, `${DONE}@56`],
    },
    {
      case: 'two markers, the shorter inside the longer one',
      markers: ['Error', 'GPU Error:'],
      stream: 'x GPU Error: y Error',
      expected: ['Error@11', 'GPU Error:@12', 'Error@20'],
    },
    {
      case: 'a marker that overlaps itself',
      markers: ['@@a@@'],
      stream: '@@a@@a@@',
      expected: ['@@a@@@5', '@@a@@@8'],
    },
    {
      case: 'near misses only',
      markers: [END],
      stream: 'run-ended run_ended: Run-ended:',
      expected: [],
    },
  ])('$case: found once, wherever the frames are cut', ({ markers, stream, expected }) => {
    expect(heard(markers, [stream])).toEqual(expected);
    for (const frames of cuts(stream, 2)) expect(heard(markers, frames)).toEqual(expected);
    for (const frames of cuts(stream, 3)) expect(heard(markers, frames)).toEqual(expected);
  });

  it('gives each hit where it ends in the frame that completed it', () => {
    expect(scanMarkers('The folder has been', ' created.\r\n', [DONE]).hits).toEqual([
      { marker: DONE, end: 9 },
    ]);
  });

  it('keeps no more of the stream than the longest marker less one', () => {
    let tail = '';
    for (let frame = 0; frame < 100; frame += 1) {
      tail = scanMarkers(tail, 'x'.repeat(1000), ['Error', 'Err']).tail;
      expect(tail.length).toBeLessThanOrEqual(4);
    }
    expect(scanMarkers('', 'abc', ['x']).tail).toBe('');
    expect(scanMarkers('', 'abc', []).hits).toEqual([]);
  });
});

describe('the end of a marked line, in a stream cut into frames', () => {
  // Each frame that says a marked line ended must hold the end of one, and each such end must be
  // told by the frame that holds it.
  const marked = (stream: string, marker: string) =>
    stream
      .split('\n')
      .slice(0, -1)
      .flatMap((line, at, lines) => {
        const end = lines.slice(0, at + 1).join('\n').length;
        return line.includes(marker) ? [end] : [];
      });

  it.each([
    { case: 'a word marker and the prompt after it', stream: '$ x\r\n@@n@@ABSENT\r\nbash$ ' },
    { case: 'a result between two marker lines', stream: '\n@@n@@BEGIN\nabc\ndef\n@@n@@END 6\n' },
    { case: 'two marker lines back to back', stream: '@@n@@BEGIN\n@@n@@END 0\n' },
    { case: 'a marker line not ended yet', stream: 'x\n@@n@@END 12' },
    { case: 'no marker', stream: "printf '@@%s@@ABSENT\\n' n\r\n" },
  ])('$case', ({ stream }) => {
    const expected = marked(stream, '@@n@@');
    for (const frames of [[stream], ...cuts(stream, 2), ...cuts(stream, 3)]) {
      const watch = new MarkedLineWatch(['@@n@@']);
      let start = 0;
      const told: [number, number][] = [];
      for (const frame of frames) {
        if (watch.hear(frame)) told.push([start, start + frame.length]);
        start += frame.length;
      }
      const holds = ([from, to]: [number, number], end: number) => from <= end && end < to;
      expect(told.every((frame) => expected.some((end) => holds(frame, end)))).toBe(true);
      expect(expected.every((end) => told.some((frame) => holds(frame, end)))).toBe(true);
    }
  });
});

describe('lines cut into frames', () => {
  const assembled = (maxLine: number, frames: readonly string[]) => {
    const lines = new LineAssembler(maxLine);
    return frames.flatMap((frame) => lines.push(frame));
  };

  it('gives the same complete lines wherever the frames are cut, CRLF cut included', () => {
    const stream = '$ pip show\r\n{"Version": "1.4.2"}\r\nbash$ ';
    const expected = ['$ pip show', '{"Version": "1.4.2"}'];
    for (const frames of cuts(stream, 3)) expect(assembled(64, frames)).toEqual(expected);
  });

  it.each([
    { case: 'a line at the limit', frames: ['12345', '678\r\n'], expected: ['12345678'] },
    { case: 'a line past the limit', frames: ['12345', '6789\r\n', 'ok\n'], expected: ['ok'] },
    {
      case: 'a line far past the limit, in many frames',
      frames: ['x'.repeat(20), 'y'.repeat(20), '\nok\r\n'],
      expected: ['ok'],
    },
    { case: 'empty lines', frames: ['\r\n\n'], expected: ['', ''] },
  ])('$case', ({ frames, expected }) => {
    expect(assembled(8, frames)).toEqual(expected);
  });
});
