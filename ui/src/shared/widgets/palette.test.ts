import { describe, expect, it } from 'vitest';
import { palette, withOpacity } from './palette';

describe('withOpacity', () => {
  it.each([
    [100, '#FFFFFFFF'],
    [95, '#FFFFFFF2'],
    [45, '#FFFFFF73'],
    [6, '#FFFFFF0F'],
    [5, '#FFFFFF0C'],
    [0, '#FFFFFF00'],
    // Not in the table: opaque.
    [12, '#FFFFFFFF'],
    [50.5, '#FFFFFFFF'],
    [-5, '#FFFFFFFF'],
  ])('gives white at %d%% as %s', (percent, colour) => {
    expect(withOpacity(palette.white, percent)).toBe(colour);
  });
});
