import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ExampleCodeHint } from './ExampleCodeHint';

type Report = (entries: Partial<IntersectionObserverEntry>[]) => void;
let report: Report = () => undefined;

beforeEach(() => {
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(callback: (entries: IntersectionObserverEntry[]) => void) {
        report = (entries) => callback(entries as IntersectionObserverEntry[]);
      }
      observe() {}
      disconnect() {}
    },
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
});

/** The panel, 240 px high, at `top` in a view from 0 to 800, `ratio` of it in view. */
const seen = (top: number, ratio: number): Partial<IntersectionObserverEntry> => ({
  isIntersecting: ratio > 0,
  intersectionRatio: ratio,
  boundingClientRect: { top } as DOMRectReadOnly,
  rootBounds: { top: 0, bottom: 800 } as DOMRectReadOnly,
});

describe('example code hint', () => {
  it('shows while the code lies below the fold, scrolls to it, and goes once it is in view', () => {
    const target = document.createElement('div');
    const scrollIntoView = vi.fn();
    target.scrollIntoView = scrollIntoView;
    render(<ExampleCodeHint target={target} />);
    expect(screen.queryByRole('button')).toBeNull();

    act(() => report([seen(950, 0)]));
    fireEvent.click(screen.getByRole('button', { name: 'Example code below' }));
    expect(scrollIntoView).toHaveBeenCalledWith({ behavior: 'smooth', block: 'end' });

    act(() => report([seen(560, 1)]));
    expect(screen.queryByRole('button')).toBeNull();
    // Scrolled past it, above the view: nothing to point down to.
    act(() => report([seen(-400, 0)]));
    expect(screen.queryByRole('button')).toBeNull();
  });

  it.each([
    ['a strip of its frame shows at the bottom, no code', 780, 20 / 240, true],
    ['a few lines show', 700, 100 / 240, false],
    ['only its last lines show, the rest scrolled past above', -200, 40 / 240, false],
  ])('when %s: hint shown %s', (_, top, ratio, shown) => {
    render(<ExampleCodeHint target={document.createElement('div')} />);
    act(() => report([seen(top, ratio)]));
    expect(screen.queryByRole('button', { name: 'Example code below' }) !== null).toBe(shown);
  });
});
