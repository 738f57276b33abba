import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import IconButton from '@mui/material/IconButton';
import { ThemeProvider } from '@mui/material/styles';
import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { theme } from './theme';

afterEach(() => {
  document.getElementById('root')?.remove();
});

describe('theme', () => {
  it('places dialogs inside the root element', () => {
    const root = document.body.appendChild(document.createElement('div'));
    root.id = 'root';
    render(
      <ThemeProvider theme={theme}>
        <Dialog open>Confirm</Dialog>
      </ThemeProvider>,
      { container: root },
    );

    expect(root).toContainElement(screen.getByRole('dialog'));
  });

  it('dims a disabled button and keeps the case of its label', () => {
    render(
      <ThemeProvider theme={theme}>
        <Button disabled>Run</Button>
      </ThemeProvider>,
    );

    const button = screen.getByRole('button', { name: 'Run' });
    expect(button).toHaveStyle({ opacity: '0.4', textTransform: 'none' });
  });

  it('dims a disabled icon button, and only a disabled one', () => {
    render(
      <ThemeProvider theme={theme}>
        <IconButton aria-label="Add" disabled>
          +
        </IconButton>
        <IconButton aria-label="Remove">-</IconButton>
      </ThemeProvider>,
    );

    expect(screen.getByRole('button', { name: 'Add' })).toHaveStyle({ opacity: '0.4' });
    expect(screen.getByRole('button', { name: 'Remove' })).not.toHaveStyle({ opacity: '0.4' });
  });
});
