import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DialogFrame } from './DialogFrame';

describe('DialogFrame', () => {
  it.each([
    ['without a key handler of its own', undefined],
    ['with a key handler of its own', vi.fn()],
  ])('closes on Escape %s, and hands its keys to that handler', (_case, onKeyDown) => {
    const onClose = vi.fn();
    render(
      <DialogFrame
        open
        title="Title"
        titleColour="primary.main"
        onClose={onClose}
        onKeyDown={onKeyDown}
        actions={<button type="button">OK</button>}
      >
        <input aria-label="Field" />
      </DialogFrame>,
    );
    fireEvent.keyDown(screen.getByLabelText('Field'), { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByLabelText('Field'), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    if (onKeyDown)
      expect((onKeyDown.mock.calls as [{ key: string }][]).map(([event]) => event.key)).toEqual([
        'Enter',
        'Escape',
      ]);
  });
});
