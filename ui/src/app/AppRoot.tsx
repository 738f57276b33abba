import CssBaseline from '@mui/material/CssBaseline';
import { StyledEngineProvider, ThemeProvider } from '@mui/material/styles';
import type { ReactNode } from 'react';
import { NavigationGuard } from './NavigationGuard';
import type { Transport } from '../bridge/transport';
import { BrowserFailureDialog } from '../shared/widgets/BrowserFailureDialog';
import { theme } from '../shared/widgets/theme';
import { TransportProvider } from '../workspace/connectionContext';

export function AppRoot({
  transport,
  children,
}: {
  /** Carries every call to the servers. */
  transport: Transport;
  /** The router with the app's routes. */
  children: ReactNode;
}) {
  return (
    // injectFirst: the toolkit's styles go first in <head>, so the app's own styles win.
    <StyledEngineProvider injectFirst>
      <ThemeProvider theme={theme}>
        <CssBaseline />
        <TransportProvider transport={transport}>
          <NavigationGuard>{children}</NavigationGuard>
          {/* Any window may open a page outside the app. */}
          <BrowserFailureDialog />
        </TransportProvider>
      </ThemeProvider>
    </StyledEngineProvider>
  );
}
