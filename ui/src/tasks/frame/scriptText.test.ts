import { describe, expect, it } from 'vitest';
import { z } from 'zod/mini';
import {
  expandTabs,
  InvalidFormError,
  jsonNumber,
  jsonStringBody,
  keywordArgument,
  compactPythonData,
  pythonString,
  type PythonCode,
  pythonDataList,
  pythonName,
  pythonNone,
  pythonNumber,
  renderScript,
  scriptGenerator,
  scriptTemplate,
  ScriptValueError,
  terminalText,
  withMaskedPassword,
} from './scriptText';

describe('jsonStringBody', () => {
  it.each([
    ['plain text', 'coco', 'coco'],
    ['double quote', 'say "hi"', 'say \\"hi\\"'],
    ['backslash', 'C:\\data', 'C:\\\\data'],
    ['line break and carriage return', 'a\nEOF\r', 'a\\nEOF\\r'],
    ['tab', 'a\tb', 'a\\tb'],
    ['other control characters', '\u0000\u0003\u001b[A', '\\u0000\\u0003\\u001b[A'],
    [
      'DEL and C1 controls, which the line editor acts on',
      '\u007f\u0085\u009b',
      '\\u007f\\u0085\\u009b',
    ],
    ['line and paragraph separators', 'a\u2028b\u2029', 'a\\u2028b\\u2029'],
    ['non-ASCII text', 'é 데이터 😀', 'é 데이터 😀'],
    [
      'shell syntax, which the quoted here-document leaves alone',
      "$(rm x) `id` '!!",
      "$(rm x) `id` '!!",
    ],
    ['the bare-word marker', '"_del_None_del_"', '\\"_del_None_del_\\"'],
  ])('%s', (_what, value, body) => {
    expect(jsonStringBody(value)).toBe(body);
  });

  it('gives back the value when read as a JSON string', () => {
    const value = 'q"b\\n\u0001\u007f\u2028é😀\t';
    expect(JSON.parse(`"${jsonStringBody(value)}"`)).toBe(value);
  });
});

describe('bare Python', () => {
  it.each([
    ['512', '512'],
    ['0.001', '0.001'],
    ['.5', '.5'],
    ['1.', '1.'],
    ['0', '0'],
    ['0512', '512'],
    ['000', '0'],
    ['00.5', '00.5'],
    ['', ''],
    ['.', '.'],
  ])('the typed number "%s" is written %s', (typed, written) => {
    expect(pythonNumber(typed).pythonCode).toBe(written);
  });

  it.each(['1e3', '-1', '1 ', ' 1', '1;import os', '1.2.3', '0x10', '١'])(
    'refuses "%s" as a typed number',
    (typed) => {
      expect(() => pythonNumber(typed)).toThrow(ScriptValueError);
    },
  );

  it.each(['AdamW', 'CompressionMethod.PR_L2', 'None', '_private'])('takes the name %s', (name) => {
    expect(pythonName(name).pythonCode).toBe(name);
  });

  it.each(['', 'a b', 'x()', '1a', 'A.', 'os.system("id")', 'a\nb'])(
    'refuses "%s" as a name',
    (name) => {
      expect(() => pythonName(name)).toThrow(ScriptValueError);
    },
  );

  it('writes a keyword argument', () => {
    expect(keywordArgument('lr', pythonNumber('0.001')).pythonCode).toBe('lr=0.001');
    expect(() => keywordArgument('lr=1, x', pythonNumber('1'))).toThrow(ScriptValueError);
  });

  it('writes text with its own quotes where the template has none', () => {
    expect(pythonString('/ws/a "b"\n').pythonCode).toBe('"/ws/a \\"b\\"\\n"');
  });

  it('writes data as compact JSON, keys in the order given', () => {
    const shapes = [{ batch: 1, channel: 3, dimension: [224, 224] }];
    expect(compactPythonData(shapes).pythonCode).toBe(
      '[{"batch":1,"channel":3,"dimension":[224,224]}]',
    );
    expect(compactPythonData({ 'k"': ['v\n'] }).pythonCode).toBe('{"k\\"":["v\\n"]}');
    expect(() => compactPythonData([1, Number.NaN])).toThrow(ScriptValueError);
  });

  it('writes computed numbers as JSON does and refuses what JSON cannot write', () => {
    expect(jsonNumber(0.5).pythonCode).toBe('0.5');
    expect(() => jsonNumber(Number.NaN)).toThrow(ScriptValueError);
    expect(() => jsonNumber(Infinity)).toThrow(ScriptValueError);
  });
});

describe('pythonDataList', () => {
  it('lays a list out as JSON with two spaces per level and bare words unquoted', () => {
    const runs = pythonDataList([
      [
        ['method', pythonName('CompressionMethod.PR_L2')],
        ['ratio', 0.5],
        ['output_dir', '/ws/proj/Compressed models/m1_PR_L2_0.50'],
      ],
      [
        ['target_device', 'orin'],
        ['software_version', pythonNone],
      ],
    ]);
    expect(runs.pythonCode).toBe(
      [
        '[',
        '  {',
        '    "method": CompressionMethod.PR_L2,',
        '    "ratio": 0.5,',
        '    "output_dir": "/ws/proj/Compressed models/m1_PR_L2_0.50"',
        '  },',
        '  {',
        '    "target_device": "orin",',
        '    "software_version": None',
        '  }',
        ']',
      ].join('\n'),
    );
  });

  it('writes an empty list as []', () => {
    expect(pythonDataList([]).pythonCode).toBe('[]');
  });

  it.each(['_del_None_del_', '_del_', 'x_del_', '_del_os.system("id")_del_', 'a\nb"c'])(
    'keeps the text %j a quoted string',
    (value) => {
      const text = pythonDataList([[['output_dir', value]]]).pythonCode;
      expect(text.split('\n')[2]).toBe(`    "output_dir": "${jsonStringBody(value)}"`);
    },
  );
});

const sample = scriptTemplate(
  [
    '',
    'login(email="«email»")',
    'size=«size»',
    'PROJECT_NAME = "«name»"',
    'call(data["key"], «word», "«path»/x")',
    '\tindented=«size»',
  ] as const,
  { finalLineBreak: true },
);

function sampleValues(overrides: { name?: string; word?: PythonCode } = {}) {
  return {
    email: 'a@b.c',
    size: pythonNumber('64'),
    name: overrides.name ?? 'run1',
    word: overrides.word ?? pythonName('Task'),
    path: 'p q',
  };
}

describe('renderScript', () => {
  it('inserts text between the quotes and code bare, keeping every line as written', () => {
    expect(renderScript(sample, sampleValues())).toBe(
      '\nlogin(email="a@b.c")\nsize=64\nPROJECT_NAME = "run1"\ncall(data["key"], Task, "p q/x")\n\tindented=64\n',
    );
  });

  it('keeps the quotes of an empty value', () => {
    expect(renderScript(sample, sampleValues({ name: '' })).split('\n')[3]).toBe(
      'PROJECT_NAME = ""',
    );
  });

  it('ends without a line break when the template says so', () => {
    const bare = scriptTemplate(['', 'x = 1'] as const, { finalLineBreak: false });
    expect(renderScript(bare, {})).toBe('\nx = 1');
  });

  it('refuses text for a bare slot and code for a quoted one', () => {
    const textForCode = { ...sampleValues(), word: 'os.system("id")' } as unknown as Parameters<
      typeof renderScript<typeof sample.lines>
    >[1];
    expect(() => renderScript(sample, textForCode)).toThrow(/bare slot «word»/);
    const codeForText = { ...sampleValues(), name: pythonName('x') } as unknown as Parameters<
      typeof renderScript<typeof sample.lines>
    >[1];
    expect(() => renderScript(sample, codeForText)).toThrow(/quoted slot «name»/);
  });
});

describe('terminalText', () => {
  it('wraps the script in a quoted here-document for python, ending with the line EOF', () => {
    expect(terminalText('\nprint("$HOME")\n')).toBe(
      'python - <<\'EOF\'\n\nprint("$HOME")\n\nEOF\n',
    );
    expect(terminalText('\nx = 1')).toBe("python - <<'EOF'\n\nx = 1\nEOF\n");
  });

  it('types spaces where the script has tabs', () => {
    expect(terminalText('\n(\n\ta=1,\n\t\tb=2\n)')).toBe(
      "python - <<'EOF'\n\n(\n    a=1,\n        b=2\n)\nEOF\n",
    );
  });

  it('refuses a script with a line that would end the here-document', () => {
    expect(() => terminalText('\nEOF\nprint(1)')).toThrow(ScriptValueError);
  });

  it('keeps a value that spells EOF inside its line', () => {
    const script = renderScript(sample, sampleValues({ name: '\nEOF\n' }));
    expect(
      terminalText(script)
        .split('\n')
        .filter((line) => line === 'EOF'),
    ).toHaveLength(1);
  });
});

describe('expandTabs', () => {
  it.each([
    ['\tx', '    x'],
    ['ab\tc', 'ab  c'],
    ['abcd\te', 'abcd    e'],
    ['a\n\tb', 'a\n    b'],
    ['no tab', 'no tab'],
  ])('%j becomes %j', (text, expanded) => {
    expect(expandTabs(text)).toBe(expanded);
  });
});

describe('scriptGenerator', () => {
  const schema = z.object({ name: z.string().check(z.minLength(1)), password: z.string() });
  const generator = scriptGenerator(
    (form: z.output<typeof schema>) =>
      renderScript(
        scriptTemplate(['', 'login(password="«password»", name="«name»")'] as const, {
          finalLineBreak: true,
        }),
        form,
      ),
    schema,
  );

  it('shows the password as eight asterisks in the example code only', () => {
    const form = { name: 'n', password: 'pa"ss' };
    expect(generator.exampleCode(form)).toBe('\nlogin(password="********", name="n")\n');
    expect(generator.script(form)).toBe('\nlogin(password="pa\\"ss", name="n")\n');
    expect(generator.terminalText(form)).toContain('password="pa\\"ss"');
  });

  it('gives no terminal text for a form its rules refuse', () => {
    expect(() => generator.terminalText({ name: '', password: 'p' })).toThrow(InvalidFormError);
  });

  it('masks without touching the record it was given', () => {
    const form = { password: 'secret', other: 1 };
    expect(withMaskedPassword(form)).toEqual({ password: '********', other: 1 });
    expect(form.password).toBe('secret');
  });
});
