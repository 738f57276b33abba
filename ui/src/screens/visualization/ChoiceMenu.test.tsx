import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ChoiceMenu } from './ChoiceMenu';

const options = ['x86 CPU (FP32)', 'Jetson AGX Orin (FP16)'];

function show(value: string | null) {
  const onChange = vi.fn();
  render(<ChoiceMenu label="Device" options={options} value={value} onChange={onChange} />);
  return { onChange, box: screen.getByRole('combobox', { name: 'Device' }) };
}

describe('ChoiceMenu', () => {
  it('shows the first option for a value that is not one, and lists all with the shown one selected', () => {
    const { box } = show('gone');
    expect(box).toHaveTextContent('x86 CPU (FP32)');
    expect(box).toHaveAttribute('aria-expanded', 'false');

    fireEvent.click(box);
    expect(box).toHaveAttribute('aria-expanded', 'true');
    const listbox = screen.getByRole('listbox', { name: 'Device' });
    expect(box).toHaveAttribute('aria-controls', listbox.id);
    expect(
      screen
        .getAllByRole('option')
        .map((option) => [option.textContent, option.getAttribute('aria-selected')]),
    ).toEqual([
      ['x86 CPU (FP32)', 'true'],
      ['Jetson AGX Orin (FP16)', 'false'],
    ]);
  });

  it('reports a new choice once and closes; choosing the shown option reports nothing', async () => {
    const { box, onChange } = show('x86 CPU (FP32)');
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    fireEvent.click(screen.getByRole('option', { name: 'x86 CPU (FP32)' }));
    expect(onChange).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByRole('listbox')).not.toBeInTheDocument());

    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.click(screen.getByRole('option', { name: 'Jetson AGX Orin (FP16)' }));
    expect(onChange).toHaveBeenCalledExactlyOnceWith('Jetson AGX Orin (FP16)');
    expect(box).toHaveAttribute('aria-expanded', 'false');
  });
});
