import { useEffect, useState } from 'react';
import { useContentsStore } from '../../workspace/contentsModel';
import { pollInterval } from '../../workspace/contentsPolling';
import { useContentsFailure, useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import { useServerConnection } from '../../workspace/connectionContext';
import { type ConnectionNotice, describeFailure } from '../../workspace/connectionState';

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
  const now = useSecondTick(failure !== null);
  if (failure === null) return null;
  return {
    notice: describeFailure(
      failure,
      connection.serverUrl,
      pollInterval(isInterval, isLiveFollowing),
      connection.token !== undefined,
      now,
    ),
    retry: () => refresh(),
  };
}
