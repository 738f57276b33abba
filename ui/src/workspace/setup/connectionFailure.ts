// Why the Server Host dialog could not connect, in the user's words: the red fields alone do not
// tell a wrong port from a refusing proxy.

import { reasonOf } from '../../bridge/errors';
import { JupyterError } from '../jupyterError';

export function connectionFailureText(error: unknown): string {
  if (!(error instanceof JupyterError)) return `Cannot reach the server: ${reasonOf(error)}`;
  const { status } = error;
  if (status === 401 || status === 403) {
    return `The server refused the app (status ${status}); it may ask for a token.`;
  }
  if (status === 404) return 'No Jupyter server answers at this address (status 404).';
  if (status !== undefined && status >= 200 && status <= 299) {
    return 'The server at this address is not a Jupyter server.';
  }
  if (status !== undefined) return `The server answered with status ${status}.`;
  const reason = error.cause === undefined ? error.message : reasonOf(error.cause);
  if (/refused/i.test(reason)) {
    return 'The connection was refused: nothing listens at this address and port.';
  }
  if (/timed? ?out/i.test(reason)) return 'The server did not answer in time.';
  return `Cannot reach the server: ${reason}`;
}
