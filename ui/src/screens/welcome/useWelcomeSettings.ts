import { useEffect, useState } from 'react';
import { logFailure } from '../../bridge/errors';
import { hasServer } from '../../workspace/connection';
import { useServerConnection } from '../../workspace/connectionContext';
import { useSettingsStore } from '../../workspace/settingsStore';
import { startVersionQuery } from './packageVersion';

/**
 * The installed package version, asked for when the page is shown and again whenever the settings
 * change; empty until the server has answered, and for a server without an address or port.
 */
export function usePackageVersion(): string {
  const config = useSettingsStore((state) => state.config);
  const connection = useServerConnection();
  const [heard, setHeard] = useState<{ serverUrl: string; version: string } | null>(null);
  useEffect(() => {
    if (!hasServer(config)) return undefined;
    const query = startVersionQuery(connection, (version) =>
      setHeard({ serverUrl: connection.serverUrl, version }),
    );
    return query.stop;
  }, [config, connection]);
  // A version heard from another server is not this one's.
  return heard !== null && heard.serverUrl === connection.serverUrl && hasServer(config)
    ? heard.version
    : '';
}

/**
 * The first-use guide: opened when the page is shown, or the settings change, while the flag of a
 * first login is set; the flag is cleared as the guide opens, so it shows once per installation
 * however it is closed.
 */
export function useFirstUseGuide(): { open: boolean; close: () => void } {
  const isFirstLogin = useSettingsStore((state) => state.config?.isFirstLogin === true);
  const [open, setOpen] = useState(isFirstLogin);
  // Opened as the flag is seen: state adjusted during render, not in an effect.
  const [flagSeen, setFlagSeen] = useState(isFirstLogin);
  if (isFirstLogin !== flagSeen) {
    setFlagSeen(isFirstLogin);
    if (isFirstLogin) setOpen(true);
  }
  useEffect(() => {
    if (!isFirstLogin) return;
    useSettingsStore
      .getState()
      .saveConfigInfo({ isFirstLogin: false })
      .catch(logFailure('Could not note that the first-use guide was shown'));
  }, [isFirstLogin]);
  return { open, close: () => setOpen(false) };
}
