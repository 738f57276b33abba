import CssBaseline from '@mui/material/CssBaseline';
import { StyledEngineProvider, ThemeProvider } from '@mui/material/styles';
import { type QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { type DataRouter, RouterProvider } from 'react-router';
import { NavigationGuard } from './NavigationGuard';
import { theme } from '../shared/widgets/theme';

export function AppRoot({ queryClient, router }: { queryClient: QueryClient; router: DataRouter }) {
  return (
    // injectFirst: the toolkit's styles go first in <head>, so the app's own styles win.
    <StyledEngineProvider injectFirst>
      <ThemeProvider theme={theme}>
        <CssBaseline />
        <QueryClientProvider client={queryClient}>
          <NavigationGuard>
            <RouterProvider router={router} />
          </NavigationGuard>
        </QueryClientProvider>
      </ThemeProvider>
    </StyledEngineProvider>
  );
}
