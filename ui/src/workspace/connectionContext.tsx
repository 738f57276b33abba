// The page's transport is made once by whoever starts the page and provided to every screen; the
// server connection follows the settings from it.

import { createContext, type ReactNode, useContext, useMemo } from 'react';
import type { Transport } from '../bridge/transport';
import { makeConnection, type ServerConnection } from './connection';
import { useSettingsStore } from './settingsStore';
import { useTunnelPort } from './sshTunnelHooks';

const TransportContext = createContext<Transport | null>(null);

export function TransportProvider({
  transport,
  children,
}: {
  transport: Transport;
  children: ReactNode;
}) {
  return <TransportContext.Provider value={transport}>{children}</TransportContext.Provider>;
}

export function useTransport(): Transport {
  const transport = useContext(TransportContext);
  if (transport === null) throw new Error('No transport is provided to this screen.');
  return transport;
}

/**
 * The connection to the server of the current settings; a new one when the server changes, or
 * the tunnel to a server behind SSH gets its port.
 */
export function useServerConnection(): ServerConnection {
  const transport = useTransport();
  const jupyterIp = useSettingsStore((state) => state.config?.jupyterIp);
  const jupyterPort = useSettingsStore((state) => state.config?.jupyterPort);
  const jupyterToken = useSettingsStore((state) => state.config?.jupyterToken);
  const sshDestination = useSettingsStore((state) => state.config?.sshDestination);
  const tunnelPort = useTunnelPort();
  return useMemo(
    () =>
      makeConnection(
        { jupyterIp, jupyterPort, jupyterToken, sshDestination },
        transport,
        tunnelPort,
      ),
    [jupyterIp, jupyterPort, jupyterToken, sshDestination, transport, tunnelPort],
  );
}
