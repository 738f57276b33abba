import { type ReactNode, useEffect } from 'react';
import { Navigate } from 'react-router';
import { useSettingsStore } from '../workspace/settingsStore';
import { hasAccount } from './account';
import { BusyOverlay } from '../shared/widgets/BusyOverlay';
import { emitEvent } from '../bridge/host';
import { TRANSFER_LOGIN_INFO } from '../shared/windowEvents';

/** Shows its content only to a signed-in user; every window loads the settings itself here. */
export function AuthGuard({ children }: { children: ReactNode }) {
  const config = useSettingsStore((state) => state.config);
  const initialized = useSettingsStore((state) => state.initialized);
  const initializeStore = useSettingsStore((state) => state.initializeStore);
  const signedIn = hasAccount(config);

  useEffect(() => {
    if (!initialized) void initializeStore();
  }, [initialized, initializeStore]);

  useEffect(() => {
    // The host enables Logout in the tray menu on this event.
    if (hasAccount(config)) {
      emitEvent(TRANSFER_LOGIN_INFO, true).catch((error: unknown) => {
        console.error(error);
      });
    }
  }, [config]);

  if (!initialized) return <BusyOverlay open reach="surface" />;
  if (!signedIn) return <Navigate to="/login" replace />;
  return children;
}
