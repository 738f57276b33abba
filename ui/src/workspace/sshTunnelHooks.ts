import { useEffect, useState } from 'react';
import { logFailure } from '../bridge/errors';
import { useSettingsStore } from './settingsStore';
import {
  closeTunnel,
  openTunnel,
  planTunnel,
  tunnelKey,
  tunnelPortFor,
  useTunnelStore,
  wantedTunnel,
} from './sshTunnel';

/** A failed open is tried again this long after, while the settings still need the tunnel. */
const REOPEN_AFTER_MS = 15_000;

/**
 * The main window's keeper of the tunnel: opens the one the settings name at start-up and after a
 * failed open, closes it when the settings name none (sign-out, a server without SSH).
 */
export function useSshTunnelKeeper(): void {
  const config = useSettingsStore((state) => state.config);
  const wanted = wantedTunnel(config);
  const wantedKey = wanted === null ? null : tunnelKey(wanted);
  const status = useTunnelStore((state) => state.state.status);
  const destination = useTunnelStore((state) => state.state.destination);
  const holds = useTunnelStore((state) => state.holds);
  const [retries, setRetries] = useState(0);

  useEffect(() => {
    if (holds > 0) return undefined;
    const { opened, state } = useTunnelStore.getState();
    const request = wantedTunnel(useSettingsStore.getState().config);
    const step = planTunnel(request, opened, state);
    if (step === 'close') void closeTunnel().catch(logFailure('Closing the SSH tunnel failed'));
    if (step !== 'open' || request === null) return undefined;
    // A failed open leaves the same request standing: spaced out, not tried in a loop.
    const failedBefore = opened === tunnelKey(request) && useTunnelStore.getState().openFailure;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const open = () => {
      void openTunnel(request).catch(() => setRetries((count) => count + 1));
    };
    if (failedBefore) timer = setTimeout(open, REOPEN_AFTER_MS);
    else open();
    return () => clearTimeout(timer);
  }, [wantedKey, status, destination, holds, retries]);
}

/** The local port of the tunnel to the server of the settings; 0 while there is none. */
export function useTunnelPort(): number {
  const config = useSettingsStore((state) => state.config);
  return useTunnelStore((store) => tunnelPortFor(config, store.state));
}
