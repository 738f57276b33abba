import { ThemeProvider } from '@mui/material/styles';
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ComponentType } from 'react';
import { vi } from 'vitest';
import { createQueryClient } from '../../shared/queryClient';
import { theme } from '../../shared/widgets/theme';

/** Renders a dialog open, with the app's theme and a fresh query client; returns its close spy. */
export function showDialog(Dialog: ComponentType<{ open: boolean; onClose: () => void }>) {
  const onClose = vi.fn();
  render(
    <ThemeProvider theme={theme}>
      <QueryClientProvider client={createQueryClient()}>
        <Dialog open onClose={onClose} />
      </QueryClientProvider>
    </ThemeProvider>,
  );
  return onClose;
}
