import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lazyDialog } from './lazyDialog';

interface Props {
  open: boolean;
  onClose: () => void;
  label: string;
}

/** Stands for a dialog module: it draws its props whether open or not, so mounting shows. */
function Loaded({ open, label }: Props) {
  return <p data-testid="loaded">{`${label} ${open ? 'open' : 'closed'}`}</p>;
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('lazyDialog', () => {
  it('loads the code on the first opening only, then keeps the dialog mounted', async () => {
    const load = vi.fn(() => Promise.resolve({ Loaded }));
    const Dialog = lazyDialog(load, 'Loaded');
    const onClose = vi.fn();
    const { rerender } = render(<Dialog open={false} onClose={onClose} label="a" />);
    expect(load).not.toHaveBeenCalled();
    expect(screen.queryByTestId('loaded')).not.toBeInTheDocument();

    rerender(<Dialog open onClose={onClose} label="a" />);
    expect(await screen.findByText('a open')).toBeInTheDocument();

    // Closed, it stays mounted with the new props, and opening again loads nothing more.
    rerender(<Dialog open={false} onClose={onClose} label="b" />);
    expect(screen.getByTestId('loaded')).toHaveTextContent('b closed');
    rerender(<Dialog open onClose={onClose} label="b" />);
    expect(screen.getByTestId('loaded')).toHaveTextContent('b open');
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('says why when the code does not load, and its Close button closes', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const Dialog = lazyDialog<Props, 'Loaded'>(
      () => Promise.reject(new Error('chunk missing')),
      'Loaded',
    );
    const onClose = vi.fn();
    render(<Dialog open onClose={onClose} label="a" />);

    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('The dialog could not be opened');
    expect(dialog).toHaveTextContent('chunk missing');
    fireEvent.click(screen.getByText('Close', { selector: 'button' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith(
      expect.stringContaining('Loading the code of Loaded failed: chunk missing'),
    );
  });
});
