// The one request the app sends to the toolkit's account service. It goes through the host like
// every other call, so the service need not allow the app's page origin.

import { getDeploymentSettings, addressBelow } from '../shared/deploymentSettings';
import { answerMessage } from './serverAnswer';
import type { Transport, TransportRequest } from '../bridge/transport';
import { reasonOf } from '../bridge/errors';

export const LOGIN_PATH = 'api/v3/auth/login';

/**
 * A refused or unanswered login; `serviceMessage` is what the service said, when it said it, and
 * `shownText` what the login page tells the user.
 */
export class LoginFailure extends Error {
  readonly serviceMessage: string | null;
  readonly shownText: string;

  constructor(message: string, serviceMessage: string | null, shownText: string, cause?: unknown) {
    super(message, { cause });
    this.name = 'LoginFailure';
    this.serviceMessage = serviceMessage;
    this.shownText = shownText;
  }
}

/** The form encoding of the URL standard: "+" and "@" are percent-encoded, a space becomes "+". */
export function loginRequestBody(username: string, password: string): string {
  return new URLSearchParams([
    ['username', username],
    ['password', password],
  ]).toString();
}

export function loginRequest(
  accountUrl: string,
  username: string,
  password: string,
): TransportRequest {
  return {
    method: 'POST',
    url: addressBelow(accountUrl, LOGIN_PATH),
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: loginRequestBody(username, password),
  };
}

/** The `message` text of a JSON answer body; null for anything else. */
export function serviceMessageOf(body: string): string | null {
  try {
    return answerMessage(JSON.parse(body));
  } catch {
    return null;
  }
}

/** Succeeds when the service accepts the account; the answer body of a success is not read. */
export async function requestLogin({
  transport,
  username,
  password,
}: {
  transport: Transport;
  username: string;
  password: string;
}): Promise<void> {
  const { accountUrl } = await getDeploymentSettings();
  const request = loginRequest(accountUrl, username, password);
  let response;
  try {
    response = await transport.request(request);
  } catch (error) {
    const reason = reasonOf(error);
    throw new LoginFailure(
      `The account service at ${request.url} gave no answer: ${reason}`,
      null,
      `Cannot reach the sign-in service: ${reason}`,
      error,
    );
  }
  if (response.status < 200 || response.status > 299) {
    const serviceMessage = serviceMessageOf(response.body);
    throw new LoginFailure(
      `The account service refused the login with status ${response.status}`,
      serviceMessage,
      serviceMessage ?? `The sign-in service refused the login (status ${response.status}).`,
    );
  }
}
