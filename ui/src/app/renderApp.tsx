import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { AppRoot } from './AppRoot';
import './fonts';
import { AppRoutes } from './routes';
import { hostTransport } from '../bridge/hostTransport';

/** Draws the app's frame and the page of the window's address into `root`. */
export function renderApp(root: HTMLElement): void {
  createRoot(root).render(
    <AppRoot transport={hostTransport}>
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </AppRoot>,
  );
}
