import { useEffect, useState } from 'react';
import { host } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';

/**
 * Why an account kept now would be gone after a restart (no keyring on this desktop, a keyring
 * that cannot be used); null while the credential store keeps what it is given, or before the
 * host has answered.
 */
export function useNotRememberedReason(): string | null {
  const [reason, setReason] = useState<string | null>(null);
  useEffect(() => {
    let shown = true;
    host()
      .credentials.probe()
      .then(({ persistent, reason: why }) => {
        if (shown && !persistent) {
          setReason(why || 'This computer has no keyring the app can use.');
        }
      })
      .catch(logFailure('Asking whether the credential store keeps passwords failed'));
    return () => {
      shown = false;
    };
  }, []);
  return reason;
}
