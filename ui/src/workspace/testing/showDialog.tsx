import { ThemeProvider } from '@mui/material/styles';
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ComponentType } from 'react';
import { vi } from 'vitest';
import type { Transport } from '../../bridge/transport';
import { createQueryClient } from '../../shared/queryClient';
import { theme } from '../../shared/widgets/theme';
import { TransportProvider } from '../connectionContext';

/**
 * Renders a dialog open, with the app's theme, a fresh query client and `transport` for its
 * server calls; returns its close spy.
 */
export function showDialog(
  Dialog: ComponentType<{ open: boolean; onClose: () => void }>,
  transport: Transport,
) {
  const onClose = vi.fn();
  render(
    <ThemeProvider theme={theme}>
      <QueryClientProvider client={createQueryClient()}>
        <TransportProvider transport={transport}>
          <Dialog open onClose={onClose} />
        </TransportProvider>
      </QueryClientProvider>
    </ThemeProvider>,
  );
  return onClose;
}
