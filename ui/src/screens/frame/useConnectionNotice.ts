import { useEffect, useState } from 'react';
import { useContentsStore } from '../../workspace/contentsModel';
import { pollInterval } from '../../workspace/contentsPolling';
import { useContentsFailure, useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import { useServerConnection } from '../../workspace/connectionContext';
import {
  type ConnectionNotice,
  describeFailure,
  describeTunnelTrouble,
} from '../../workspace/connectionState';
import { useSettingsStore } from '../../workspace/settingsStore';
import { useTunnelStore } from '../../workspace/sshTunnel';

/** The time now, renewed every second while `ticking`, for a count-down that stays true. */
function useSecondTick(ticking: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!ticking) return undefined;
    const tick = () => setNow(Date.now());
    // The time kept since the last tick may be long past: renew it at once.
    const first = setTimeout(tick, 0);
    const timer = setInterval(tick, 1000);
    return () => {
      clearTimeout(first);
      clearInterval(timer);
    };
  }, [ticking]);
  return now;
}

/** What the connection notice shows and its retry, or null while the server answers. */
export function useConnectionNotice(): {
  notice: ConnectionNotice;
  retry: () => Promise<void>;
} | null {
  const failure = useContentsFailure();
  const connection = useServerConnection();
  const isInterval = useContentsStore((state) => state.isInterval);
  const isLiveFollowing = useContentsStore((state) => state.isLiveFollowing);
  const refresh = useRefreshAllContents();
  const sshDestination = useSettingsStore((state) => state.config?.sshDestination);
  const tunnel = useTunnelStore();
  const now = useSecondTick(failure !== null);
  if (failure === null) return null;
  const notice = describeFailure(
    failure,
    connection.serverUrl,
    pollInterval(isInterval, isLiveFollowing),
    connection.token !== undefined,
    now,
  );
  if (!sshDestination) return { notice, retry: () => refresh() };
  // Behind SSH the tunnel's local address means nothing to the user, and a tunnel that is down
  // is the reason the server cannot be used.
  return {
    notice: {
      ...notice,
      server: `${sshDestination} (through SSH)`,
      ...describeTunnelTrouble(tunnel, now),
    },
    retry: () => refresh(),
  };
}
