// Why the server could not be used, in the user's words, for the Server Host dialog and the main
// window's connection notice: the red fields alone do not tell a wrong port from a wrong token.

import { reasonOf } from '../bridge/errors';
import { JupyterError } from './jupyterError';

/** Why a call to the server failed; `tokenSent` tells a missing token from a wrong one. */
export function connectionFailureText(error: unknown, tokenSent = false): string {
  if (!(error instanceof JupyterError)) return `Cannot reach the server: ${reasonOf(error)}`;
  const { status } = error;
  if (status === 401 || status === 403) {
    return tokenSent ? 'The token was refused' : 'The server asks for a token';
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

/**
 * Whether the server gave no answer at all (nothing listens, or nothing came back in time), as
 * opposed to an answer the app could not use or a connection that could not be trusted.
 */
export function givesNoAnswer(error: unknown): boolean {
  if (!(error instanceof JupyterError) || error.status !== undefined) return false;
  const reason = error.cause === undefined ? error.message : reasonOf(error.cause);
  return /refused|timed? ?out/i.test(reason);
}
