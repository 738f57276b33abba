// The first page script of every window. It holds only what the window's first act needs: the
// settings file is opened and read before the rest of the UI's code (the renderer, the component
// library, the router) is fetched and parsed, so that neither waits on the other's turn on the
// page's one thread.
import { useSettingsStore } from './workspace/settingsStore';
import { reasonOf } from './bridge/errors';

function showFailure(root: HTMLElement, error: unknown): void {
  console.error(error);
  root.textContent = `Halyard could not start: ${reasonOf(error)}`;
}

async function start(root: HTMLElement): Promise<void> {
  const store = useSettingsStore.getState();
  try {
    // The settings file handle is opened before anything is shown; the screens only load it.
    await store.openSettingsFile();
  } catch (error) {
    showFailure(root, error);
    return;
  }
  // Every window's first screen (the splash page or the sign-in guard) loads the settings; begun
  // here, that screen joins the load in flight, which raises its flag a second after the read.
  void store.initializeStore();
  await store.settingsRead();
  try {
    const { renderApp } = await import('./app/renderApp');
    renderApp(root);
  } catch (error) {
    showFailure(root, error);
  }
}

const root = document.getElementById('root');
if (!root) throw new Error('The page has no #root element.');
void start(root);
