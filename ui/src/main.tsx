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

/** Resolves once the settings are in the store, or once the load has ended without them. */
function settingsRead(loading: Promise<unknown>): Promise<unknown> {
  let unsubscribe = () => {};
  const read = new Promise<void>((resolve) => {
    unsubscribe = useSettingsStore.subscribe((state) => {
      if (state.config !== null) resolve();
    });
  });
  return Promise.race([read, loading]).finally(unsubscribe);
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
  await settingsRead(store.initializeStore());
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
