import { describe, expect, it } from 'vitest';
import { nameBreakPieces } from './nameBreaks';

describe('nameBreakPieces', () => {
  it.each<[string, string[]]>([
    [
      'demo-project/Compressed models/yolox-s-coco_PR_GM_0.95',
      ['demo', '-project', '/Compressed models', '/yolox', '-s', '-coco', '_PR', '_GM', '_0.95'],
    ],
    // A run of separators and a separator after a space stay with what follows.
    ['resnet18_FD_TK_-0.2', ['resnet18', '_FD', '_TK', '_-0.2']],
    ['a__b / c', ['a', '__b / c']],
    // A dot between digits (a ratio, a version) is no break.
    ['yolox_6.0.1_v2.x', ['yolox', '_6.0.1', '_v2', '.x']],
    ['Jetson (FP16)', ['Jetson (FP16)']],
    ['_leading', ['_leading']],
    ['abcdefghijklmnopqrstuvwxyz', ['abcdefghijklmnopqrstuvwxyz']],
    ['日本語_🚀-x', ['日本語', '_🚀', '-x']],
    ['', []],
  ])('%s', (text, pieces) => {
    expect(nameBreakPieces(text)).toEqual(pieces);
    expect(nameBreakPieces(text).join('')).toBe(text);
  });
});
