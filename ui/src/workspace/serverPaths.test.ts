import { describe, expect, it } from 'vitest';
import { encodedPath, encodedSegment, serverPathUrl, UnsendableNameError } from './serverPaths';

// Names a user can give an output folder, each a way the address could turn it into another path.
const hostileNames = [
  'e2 "q\\ü',
  'back\\slash',
  '100%',
  '%2F',
  '%zz',
  'a?b=c',
  'run#2',
  '  spaced  ',
  'tab\there',
  'plus+semi;colon,comma',
  "quote'and&amp",
  '日本語 модель',
  'emoji 🚀',
  '...',
  '.hidden',
  '~user',
  '[brackets]{braces}|pipe^caret`tick',
  '<script>',
];

/** What a server reads from an address path: segments split at "/", then decoded one by one. */
function segmentsRead(url: string): string[] {
  return new URL(url).pathname.split('/').slice(3).map(decodeURIComponent);
}

describe('server paths', () => {
  it.each(hostileNames)('%j reaches the server as that one name', (name) => {
    const url = serverPathUrl(
      'http://gpu.local:8888',
      'api/contents',
      `proj/Trained models/${name}/x.json`,
    );
    // The URL parser (the host's or the page's) leaves the encoded path as it is.
    expect(new URL(url).href).toBe(url);
    expect(segmentsRead(url)).toEqual(['proj', 'Trained models', name, 'x.json']);
  });

  it('addresses the route itself for the empty path, under a base path', () => {
    expect(serverPathUrl('https://h/user/a', 'api/contents', '')).toBe(
      'https://h/user/a/api/contents',
    );
    expect(serverPathUrl('https://h/user/a', 'files', 'p/m.onnx')).toBe(
      'https://h/user/a/files/p/m.onnx',
    );
  });

  it('keeps "/" inside a single segment', () => {
    expect(encodedSegment('a/b c')).toBe('a%2Fb%20c');
    expect(encodedPath('a/b c')).toBe('a/b%20c');
  });

  it.each([
    ['..', 'p/../../etc', /"\.\." cannot be sent to the server: it would name another folder/],
    ['.', 'p/./q', /"\." cannot be sent/],
    [
      'a name that is not UTF-8',
      'p/bad\udcff/metadata.json',
      /"bad\ufffd" cannot be sent to the server: it is not valid UTF-8/,
    ],
    ['a lone high surrogate', 'p/x\ud800', /not valid UTF-8/],
  ])('refuses %s', (_, path, message) => {
    expect(() => encodedPath(path)).toThrow(UnsendableNameError);
    expect(() => encodedPath(path)).toThrow(message);
  });

  it('takes a well-formed pair of surrogates for the character it is', () => {
    expect(encodedPath('p/\ud83d\ude80')).toBe('p/%F0%9F%9A%80');
  });
});
