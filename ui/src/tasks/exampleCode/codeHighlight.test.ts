import { describe, expect, it } from 'vitest';
import { type CodeSegment, highlightPython, nordColours, scopeColour } from './codeHighlight';

const { text, keyword, string, number, functionName, type, comment } = nordColours;

/** The colour of every character of `token` at its first place in the code. */
function colourOf(segments: CodeSegment[], token: string): string[] {
  const perCharacter = segments.flatMap((segment) => [...segment.text].map(() => segment.colour));
  const code = segments.map((segment) => segment.text).join('');
  const start = code.indexOf(token);
  if (start < 0) throw new Error(`"${token}" is not in the code`);
  return [...new Set(perCharacter.slice(start, start + [...token].length))];
}

describe('highlightPython colours', () => {
  it.each([
    { code: 'from halyard import Halyard', token: 'from', colour: keyword },
    { code: 'from halyard import Halyard', token: 'import', colour: keyword },
    { code: 'from halyard import Halyard', token: 'halyard', colour: text },
    { code: 'x = None', token: 'None', colour: keyword },
    { code: 'ok = True', token: 'True', colour: keyword },
    { code: '    img_size=640', token: '640', colour: number },
    { code: 'optimizer=AdamW(lr=0.001),', token: '0.001', colour: number },
    { code: '    model_name="yolo_s",', token: '"yolo_s"', colour: string },
    { code: 'PROJECT_NAME = ""', token: '""', colour: string },
    { code: 'x = 1  # note', token: '# note', colour: comment },
    { code: 'def run(a):\n    return a', token: 'run', colour: functionName },
    { code: 'n = len(items)', token: 'len', colour: type },
    { code: 'class Box(object):\n    pass', token: 'Box', colour: type },
    { code: 'f"v{a + 1}"', token: 'f"v', colour: string },
    { code: 'f"v{a + 1}"', token: 'a + ', colour: text },
    { code: 'f"v{a + 1}"', token: '1', colour: number },
  ])('$token in $code', ({ code, token, colour }) => {
    expect(colourOf(highlightPython(code), token)).toEqual([colour]);
  });
});

describe('highlightPython text', () => {
  const trainingScript = [
    '',
    'from halyard import Halyard',
    'from halyard.trainer.optimizers import SGD',
    '',
    'halyard = Halyard(email="a@b.c", password="********")',
    'trainer.set_model_config(',
    '    model_name="yolo",',
    '    img_size=640',
    ')',
    'trainer.set_training_config(',
    '    optimizer=SGD(),',
    ')',
    'trainer.train(gpus="0, 2", project_name=PROJECT_NAME, output_dir="p/Trained models")',
    '',
  ].join('\n');

  it.each([
    ['the training script', trainingScript],
    ['markup characters in a value', 'name = "<b>&amp; \'x\' </span>"'],
    ['escaped quotes and backslashes', 'path = "C:\\\\data\\"q\\""'],
    ['non-ASCII and a tab', 'label = "Sementic Ségmentation ✓"\n\tx = 1'],
    ['an unterminated string', 'broken = "no end\nnext = 2'],
    ['only spaces and line breaks', '  \n\n   '],
  ])('%s comes back character for character', (_, code) => {
    expect(
      highlightPython(code)
        .map((segment) => segment.text)
        .join(''),
    ).toBe(code);
  });

  it('gives nothing for empty code', () => {
    expect(highlightPython('')).toEqual([]);
  });

  it('merges neighbours of one colour', () => {
    const segments = highlightPython('a = b\nc = d');
    expect(segments).toEqual([{ text: 'a = b\nc = d', colour: text }]);
  });
});

describe('scopeColour', () => {
  it.each([
    ['title.function.invoke', functionName],
    ['title.class.inherited', type],
    ['built_in', type],
    ['params', undefined],
    ['title', undefined],
  ])('%s', (scope, colour) => {
    expect(scopeColour(scope)).toBe(colour);
  });
});
