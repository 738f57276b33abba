import { useEffect, useState } from 'react';
import { logFailure } from '../../bridge/errors';
import { useServerConnection } from '../../workspace/connectionContext';
import { refreshTerminals } from '../../workspace/terminalChannel';

/**
 * Deletes the server's terminals idle for more than a day when a task window opens; true while
 * that is under way. Finished runs leave their terminals behind, and this is where they go.
 */
export function useTerminalCleanUp(): boolean {
  const connection = useServerConnection();
  const [cleaning, setCleaning] = useState(true);
  useEffect(() => {
    let shown = true;
    refreshTerminals(connection)
      .catch(logFailure('Deleting idle server terminals failed'))
      .finally(() => {
        if (shown) setCleaning(false);
      });
    return () => {
      shown = false;
    };
    // Once per window: a later change of settings does not clean up again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return cleaning;
}
