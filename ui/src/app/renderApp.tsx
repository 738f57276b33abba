import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { AppRoot } from './AppRoot';
import './fonts';
import { AppRoutes } from './routes';
import { hostTransport } from '../bridge/hostTransport';
import { followTunnel } from '../workspace/sshTunnel';

/** Draws the app's frame and the page of the window's address into `root`. */
export function renderApp(root: HTMLElement): void {
  // Every window reaches a server behind SSH through the app's one tunnel, for as long as it lives.
  followTunnel();
  createRoot(root).render(
    <AppRoot transport={hostTransport}>
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </AppRoot>,
  );
}
