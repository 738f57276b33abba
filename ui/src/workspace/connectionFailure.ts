// Why the server could not be used, in the user's words, for the Server Host dialog and the main
// window's connection notice: the red fields alone do not tell a wrong port from a wrong token.

import { reasonOf } from '../bridge/errors';
import { type AnswerDetails, JupyterError } from './jupyterError';

/** What a hub says when the user's own server is not running. */
export const hubServerStoppedText =
  "The hub has no running server for this user; start it from the hub's page";

/** What a server asking for a token is told when none was sent. */
export const tokenAskedText = 'The server asks for a token';
/** What a server refusing the token that was sent is told. */
const tokenRefusedText = 'The token was refused';

/** A hub asked without a token while the user's server is stopped: both things to mend. */
export const hubStoppedTokenAskedText =
  "The server asks for a token, and the hub has no running server for this user; start it from the hub's page";

/** The reason a call failed without an answer: the transport's own words. */
export function failureReason(error: unknown): string {
  if (error instanceof JupyterError && error.cause !== undefined) return reasonOf(error.cause);
  return reasonOf(error);
}

const isRedirect = (status: number | undefined): boolean =>
  status !== undefined && status >= 300 && status <= 399;

/** The path of a redirect's `location`, absolute or not, without its query. */
const locationPath = (location: string): string => location.split(/[?#]/)[0] ?? '';

/**
 * Whether a hub sent the call to its login page: it wants to know who calls, which for the app
 * means a token. The hub's own pages send a caller they do not know there, rather than answer 403.
 */
export function asksHubLogin({ status, location }: AnswerDetails): boolean {
  return (
    isRedirect(status) && location !== undefined && /\/hub\/login\/?$/.test(locationPath(location))
  );
}

/** Whether the server refused the call for its token (none, or a wrong one). */
export function isTokenFailure(error: unknown): boolean {
  return (
    error instanceof JupyterError &&
    (error.status === 401 || error.status === 403 || asksHubLogin(error))
  );
}

/**
 * Whether a hub answered in place of the user's stopped server. A call with a token is not
 * redirected, so it sees the hub's first answer: its proxy hands /user/<name>/… to the hub, which
 * sends a read on to its own /hub/user/<name>/…. Asked there, the hub answers 424 (JupyterHub 2
 * and later) or 503 naming a server that is not running (earlier hubs, or the legacy setting).
 * Any other method (creating or deleting a terminal or a file) the hub refuses with its own HTML
 * page and 405, which a running server never sends: its API answers in JSON. A call without a
 * token follows the hub on to its login page; the first of its redirects tells the same.
 */
export function isStoppedHubServer(details: AnswerDetails): boolean {
  return isStoppedHubAnswer(details) || (details.redirects ?? []).some(isStoppedHubAnswer);
}

function isStoppedHubAnswer({ status, body, location, fromHub }: AnswerDetails): boolean {
  if (status === 424) return true;
  if (status === 405) return fromHub === true && typeof body === 'string' && /<html/i.test(body);
  if (status === 503) {
    const text = typeof body === 'string' ? body : JSON.stringify(body ?? '');
    return /not running|no longer running|spawn/i.test(text);
  }
  return isRedirect(status) && location !== undefined && /\/hub\/user\/[^/?#]+\//.test(location);
}

/**
 * What a hub's answer tells (a login asked for, the user's server stopped, or both), in the
 * user's words; null for any other answer.
 */
export function hubAnswerText(details: AnswerDetails, tokenSent: boolean): string | null {
  if (asksHubLogin(details)) {
    if (tokenSent) return tokenRefusedText;
    return isStoppedHubServer(details) ? hubStoppedTokenAskedText : tokenAskedText;
  }
  return isStoppedHubServer(details) ? hubServerStoppedText : null;
}

/** Why a call to the server failed; `tokenSent` tells a missing token from a wrong one. */
export function connectionFailureText(error: unknown, tokenSent = false): string {
  if (!(error instanceof JupyterError)) return `Cannot reach the server: ${reasonOf(error)}`;
  const { status } = error;
  if (status === 401 || status === 403) return tokenSent ? tokenRefusedText : tokenAskedText;
  const fromHub = hubAnswerText(error, tokenSent);
  if (fromHub !== null) return fromHub;
  if (status === 404) return 'No Jupyter server answers at this address (status 404).';
  if (status !== undefined && status >= 200 && status <= 299) {
    return 'The server at this address is not a Jupyter server.';
  }
  if (status !== undefined) return `The server answered with status ${status}.`;
  const reason = failureReason(error);
  if (/The server's certificate/.test(reason)) return reason;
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
