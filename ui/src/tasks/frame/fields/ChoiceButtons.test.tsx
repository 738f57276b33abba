import { ThemeProvider } from '@mui/material/styles';
import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { theme } from '../../../shared/widgets/theme';
import { ChoiceButtons } from './ChoiceButtons';

function showTasks(disabled: boolean) {
  render(
    <ThemeProvider theme={theme}>
      <ChoiceButtons
        label="Task"
        choices={['Detection', 'Classification', { caption: 'Segmentation', items: ['SegFormer'] }]}
        value="Classification"
        disabled={disabled}
        onChange={() => undefined}
      />
    </ThemeProvider>,
  );
  const look = (name: string) => {
    const style = getComputedStyle(screen.getByRole('button', { name }));
    return { background: style.backgroundColor, opacity: style.opacity };
  };
  return { chosen: look('Classification'), others: [look('Detection'), look('Segmentation')] };
}

describe('choice buttons', () => {
  it('still show which choice is made while the row is disabled', () => {
    const { chosen, others } = showTasks(true);
    for (const other of others) {
      expect(other.opacity).toBe('0.4');
      expect(chosen.background).not.toBe(other.background);
    }
    expect(chosen.opacity).toBe('0.7');
  });

  it('draw the chosen one filled while enabled', () => {
    const { chosen, others } = showTasks(false);
    for (const other of others) expect(chosen.background).not.toBe(other.background);
  });
});
