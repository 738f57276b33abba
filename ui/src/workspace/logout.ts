// The two ways to sign out. Both keep going when a step fails: a user who asked to sign out must
// end up on the login page with the tray told, whatever the settings file or keyring says.

import type { QueryClient } from '@tanstack/react-query';
import { emitEvent } from '../bridge/host';
import { TRANSFER_LOGIN_INFO } from '../shared/windowEvents';
import { useContentsStore } from './contentsModel';
import { refreshAllContents } from './contentsPolling';
import { useSettingsStore } from './settingsStore';
import { closeTunnel } from './sshTunnel';
import { logFailure } from '../bridge/errors';

export type GoTo = (path: string) => void | Promise<void>;

/** The account goes, and with it the tunnel to its server, if it had one. */
async function forgetAccount(): Promise<void> {
  await Promise.all([
    useSettingsStore.getState().resetConfig().catch(logFailure('Forgetting the account failed')),
    closeTunnel().catch(logFailure('Closing the SSH tunnel failed')),
  ]);
}

function tellHostSignedOut(): Promise<void> {
  return emitEvent(TRANSFER_LOGIN_INFO, false).catch(
    logFailure('Telling the host about the sign-out failed'),
  );
}

/** Logout from the settings menu: also drops every cached answer and the selected model. */
export async function logoutFromSettingsMenu({
  queryClient,
  navigate,
}: {
  queryClient: QueryClient;
  navigate: GoTo;
}): Promise<void> {
  await forgetAccount();
  const effects = {
    reloadSettings: () => useSettingsStore.getState().initializeStore(),
    requestFullFetch: () => undefined,
  };
  await refreshAllContents(queryClient, effects, true).catch(
    logFailure('Reloading the settings failed'),
  );
  useContentsStore.getState().setSelectedPath(null);
  await tellHostSignedOut();
  await navigate('/login');
}

/**
 * The main window's answer to "logout-from-tray". The cache and the selection stay: the next
 * sign-in selects the model again by its path if it is still there.
 */
export async function logoutFromTray({ navigate }: { navigate: GoTo }): Promise<void> {
  await forgetAccount();
  await navigate('/login');
  await tellHostSignedOut();
}
