import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDeleteConfirmation } from './useDeleteConfirmation';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('delete confirmation state', () => {
  it('keeps its text while fading out, then goes back to the defaults', () => {
    const { result } = renderHook(() => useDeleteConfirmation());
    act(() => result.current.openConfirm('benchmark', 'p/Trained models/m/benchmark.json'));
    act(() => result.current.closeConfirm());

    expect(result.current.isOpen).toBe(false);
    expect(result.current.content).toBe('The action cannot be undone.');
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(result.current).toMatchObject({ targetTask: 'train', targetPath: '' });
  });

  it('keeps a new target when opened again before the reset is due', () => {
    const { result } = renderHook(() => useDeleteConfirmation());
    act(() => result.current.openConfirm('benchmark', 'first'));
    act(() => result.current.closeConfirm());
    act(() => {
      vi.advanceTimersByTime(300);
    });
    act(() => result.current.openConfirm('convert', 'second'));
    act(() => {
      vi.advanceTimersByTime(500);
    });

    expect(result.current).toMatchObject({
      isOpen: true,
      targetTask: 'convert',
      targetPath: 'second',
      content:
        'Benchmark results will also be deleted, if you delete the convert task. Are you sure you want to continue?',
    });
  });
});
