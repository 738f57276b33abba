import { describe, expect, it } from 'vitest';
import { palette, withOpacity } from './palette';

const alphaOf = (colour: string) => parseInt(colour.slice(7), 16);

describe('withOpacity', () => {
  it('appends the two-digit alpha nearest each opacity step the screens use', () => {
    const steps = [0, 5, 6, ...Array.from({ length: 19 }, (_, index) => 10 + 5 * index)];
    for (const percent of steps) {
      const colour = withOpacity(palette.white, percent);
      expect(colour).toMatch(/^#FFFFFF[0-9A-F]{2}$/);
      expect(Math.abs(alphaOf(colour) - percent * 2.55)).toBeLessThanOrEqual(1);
    }
  });

  it.each([12, 50.5, -5, 101, Number.NaN])(
    'leaves the colour opaque at %d%%, a step no screen uses',
    (percent) => {
      expect(withOpacity(palette.primary.default, percent)).toBe(`${palette.primary.default}FF`);
    },
  );
});
