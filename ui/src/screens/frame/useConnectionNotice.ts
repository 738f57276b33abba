import { useContentsStore } from '../../workspace/contentsModel';
import { pollInterval } from '../../workspace/contentsPolling';
import { useContentsFailure, useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import { useServerConnection } from '../../workspace/connectionContext';
import { type ConnectionNotice, describeFailure } from '../../workspace/connectionState';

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
  if (failure === null) return null;
  return {
    notice: describeFailure(
      failure,
      connection.serverUrl,
      pollInterval(isInterval, isLiveFollowing),
      connection.token !== undefined,
    ),
    retry: () => refresh(),
  };
}
