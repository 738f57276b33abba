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

const seen = (top: number, isIntersecting: boolean): Partial<IntersectionObserverEntry> => ({
  isIntersecting,
  boundingClientRect: { top } as DOMRectReadOnly,
  rootBounds: { bottom: 800 } as DOMRectReadOnly,
});

describe('example code hint', () => {
  it('shows while the code lies below the fold, scrolls to it, and goes once it is in view', () => {
    const target = document.createElement('div');
    const scrollIntoView = vi.fn();
    target.scrollIntoView = scrollIntoView;
    render(<ExampleCodeHint target={target} />);
    expect(screen.queryByRole('button')).toBeNull();

    act(() => report([seen(950, false)]));
    fireEvent.click(screen.getByRole('button', { name: 'Example code below' }));
    expect(scrollIntoView).toHaveBeenCalledWith({ behavior: 'smooth', block: 'end' });

    act(() => report([seen(700, true)]));
    expect(screen.queryByRole('button')).toBeNull();
    // Scrolled past it, above the view: nothing to point down to.
    act(() => report([seen(-400, false)]));
    expect(screen.queryByRole('button')).toBeNull();
  });
});
