import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { AppRoot } from './app/AppRoot';
import './app/fonts';
import { createQueryClient } from './shared/queryClient';
import { AppRoutes } from './app/routes';
import { useSettingsStore } from './workspace/settingsStore';
import { reasonOf } from './bridge/errors';
import { hostTransport } from './bridge/hostTransport';

async function start(root: HTMLElement): Promise<void> {
  try {
    // The settings file handle is opened before anything is shown; the screens only load it.
    await useSettingsStore.getState().openSettingsFile();
  } catch (error) {
    console.error(error);
    root.textContent = `Halyard could not start: ${reasonOf(error)}`;
    return;
  }
  createRoot(root).render(
    <AppRoot queryClient={createQueryClient()} transport={hostTransport}>
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </AppRoot>,
  );
}

const root = document.getElementById('root');
if (!root) throw new Error('The page has no #root element.');
void start(root);
