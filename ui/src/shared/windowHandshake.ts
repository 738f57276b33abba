// A window that starts empty asks the main window for its data once, and takes every answer for
// as long as its page is shown (the main window also re-sends when the user starts it again).

import { useEffect, useRef } from 'react';

/**
 * Listens while the calling page is shown and asks once. Listening starts before the request so
 * that a quick answer is not lost (events are not stored); the request is not repeated when the
 * effect runs again for the same key, as it does under React's strict mode.
 */
export function useHandshake<A>(
  key: string,
  action: A,
  listen: (latest: { current: A }) => () => void,
  request: () => Promise<void>,
): void {
  const latest = useRef(action);
  const requestedKey = useRef<string | null>(null);
  useEffect(() => {
    latest.current = action;
  });
  useEffect(() => {
    const stop = listen(latest);
    if (requestedKey.current !== key) {
      requestedKey.current = key;
      void request();
    }
    return stop;
    // `listen` and `request` are fixed for a key; only a new key restarts the handshake.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
}
