import { describe, expect, it } from 'vitest';
import { middleCut, splitForMiddleCut } from './middleCut';

describe('middle cut', () => {
  it.each<[string, number, string]>([
    // Names that differ only at the end stay apart.
    ['yolox-s-coco_PR_GM_0.5', 16, 'yolox-s-…_GM_0.5'],
    ['yolox-s-coco_PR_GM_0.95', 16, 'yolox-s…_GM_0.95'],
    ['yolox-s-coco_PR_L2_0.5', 16, 'yolox-s-…_L2_0.5'],
    ['Jetson AGX Orin (FP16)', 20, 'Jetson A…Orin (FP16)'],
    // No break near the end: its last characters.
    ['abcdefghijklmnopqrstuvwxyz', 20, 'abcdefg…opqrstuvwxyz'],
    // Characters, not UTF-16 units, are counted.
    ['😀'.repeat(25), 20, `${'😀'.repeat(7)}…${'😀'.repeat(12)}`],
    // What fits is left alone.
    ['Jetson Nano (FP16)', 20, 'Jetson Nano (FP16)'],
    ['', 20, ''],
  ])('%s in %i characters', (text, limit, expected) => {
    const cut = middleCut(text, limit);
    expect(cut).toBe(expected);
    expect([...cut].length).toBeLessThanOrEqual(limit);
  });

  it.each<[string, string]>([
    ['yolox-s-coco_PR_GM_0.95', '_PR_GM_0.95'],
    ['yolox-s-coco_jetson-agx-orin_6.0_FP16', '_6.0_FP16'],
    ['Galaxy S23 Ultra (FP16)', 'Ultra (FP16)'],
    ['short', ''],
  ])('splits %s so that the end %s is drawn whole', (text, tail) => {
    const split = splitForMiddleCut(text);
    expect(split.tail).toBe(tail);
    expect(split.head + split.tail).toBe(text);
  });
});
