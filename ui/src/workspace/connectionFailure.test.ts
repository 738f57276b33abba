import { describe, expect, it } from 'vitest';
import { fakeTransport } from '../bridge/testing/fakeTransport';
import type { TransportResponse } from '../bridge/transport';
import { JupyterError } from './jupyterError';
import { createTerminal, deleteTerminal, getServerStatus, putContents } from './jupyterClient';
import type { ServerConnection } from './connection';
import hubMethodNotAllowedPage from './testing/hubMethodNotAllowed.html?raw';
import {
  connectionFailureText,
  hubServerStoppedText,
  hubStoppedTokenAskedText,
  isTokenFailure,
  tokenAskedText,
} from './connectionFailure';

const noAnswer = (reason: string) =>
  new JupyterError(`GET http://gpu:1/api/status got no answer: ${reason}`, {
    cause: new Error(reason),
  });

describe('connectionFailureText', () => {
  it.each([
    [noAnswer('Could not connect to gpu: Connection refused'), /refused: nothing listens/],
    [noAnswer('The request timed out after 10 s'), /did not answer in time/],
    [noAnswer('Could not resolve host gpu'), /^Cannot reach the server: Could not resolve host/],
    [new JupyterError('missing', { status: 404, body: null }), /No Jupyter server .*404/],
    [new JupyterError('odd', { status: 200, body: '<html>' }), /not a Jupyter server/],
    [new JupyterError('broken', { status: 502, body: null }), /answered with status 502/],
    [new Error('bridge closed'), /^Cannot reach the server: bridge closed$/],
  ])('%s', (error, expected) => {
    expect(connectionFailureText(error)).toMatch(expected);
  });

  it.each([
    [401, false, 'The server asks for a token'],
    [403, false, 'The server asks for a token'],
    [401, true, 'The token was refused'],
    [403, true, 'The token was refused'],
  ])('status %i with a token sent: %s gives %j', (status, tokenSent, text) => {
    const error = new JupyterError('denied', { status, body: null });
    expect(connectionFailureText(error, tokenSent)).toBe(text);
  });
});

/** What a hub's /user/alice/api/status answered, as JupyterHub 3 and its proxy do. */
const hubStopped = "the user's server stopped";
const hubAnswers: [string, TransportResponse, boolean, string][] = [
  [
    `${hubStopped}: the proxy hands the call to the hub, which sends it to its own page`,
    { status: 302, headers: { location: '/hub/user/alice/api/status' }, body: '' },
    true,
    hubServerStoppedText,
  ],
  [
    `${hubStopped}, under a hub living below a path of its own`,
    { status: 307, headers: { location: '/jupyter/hub/user/alice/api/status' }, body: '' },
    true,
    hubServerStoppedText,
  ],
  [
    `${hubStopped}: the hub's own page, asked with the token`,
    {
      status: 424,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        message:
          'JupyterHub server no longer running at /user/alice/api/status. Restart the server at http://127.0.0.1:35009/hub/spawn/alice',
      }),
    },
    true,
    hubServerStoppedText,
  ],
  [
    `${hubStopped}: a hub with the legacy status`,
    {
      status: 503,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ message: 'JupyterHub server no longer running at /user/alice/' }),
    },
    true,
    hubServerStoppedText,
  ],
  [
    'the server running, asked without a token',
    {
      status: 403,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ message: 'Forbidden', reason: null }),
    },
    false,
    'The server asks for a token',
  ],
  [
    'a server below /user/alice/ that sends the call to its login page is no hub',
    {
      status: 302,
      headers: { location: '/user/alice/login?next=%2Fuser%2Falice%2Fapi%2Fstatus' },
      body: '',
    },
    true,
    'The server answered with status 302.',
  ],
  [
    'a proxy that is out of service',
    { status: 503, headers: { 'content-type': 'text/plain' }, body: 'Service Unavailable' },
    true,
    'The server answered with status 503.',
  ],
];

describe("a hub in front of the user's server", () => {
  it.each(hubAnswers)('%s', async (_, answer, tokenSent, text) => {
    const transport = fakeTransport(() => answer);
    const connection = {
      serverUrl: 'http://127.0.0.1:35009/user/alice',
      transport,
      ...(tokenSent ? { token: 'hub-made-token' } : {}),
    };
    const error: unknown = await getServerStatus({ connection }).then(
      () => null,
      (reason: unknown) => reason,
    );
    expect(connectionFailureText(error, tokenSent)).toBe(text);
  });
});

/** A redirect as JupyterHub 3 sends it, with its version header. */
const hubRedirect = (location: string, status = 302): TransportResponse => ({
  status,
  headers: { location, 'content-type': 'text/html', 'x-jupyterhub-version': '3.0.0' },
  body: '',
});
const loginPage: TransportResponse = {
  status: 200,
  headers: { 'content-type': 'text/html', 'x-jupyterhub-version': '3.0.0' },
  body: '<!DOCTYPE HTML><html><head><title>JupyterHub</title></head><body>Sign in</body></html>',
};
const next = (path: string) => `?next=${encodeURIComponent(path)}`;

/**
 * What a hub answers at each path, the call starting at /user/alice/api/status: a call without a
 * token follows the hub from one to the next. No case may reach the login page itself.
 */
const hubRoutes: [string, Record<string, TransportResponse>, boolean, string, string | RegExp][] = [
  [
    "the user's server stopped, asked without a token: the hub wants a login first",
    {
      '/user/alice/api/status': hubRedirect('/hub/user/alice/api/status'),
      '/hub/user/alice/api/status': hubRedirect(`/hub/login${next('/hub/user/alice/api/status')}`),
      '/hub/login': loginPage,
    },
    false,
    hubStoppedTokenAskedText,
    `${hubStoppedTokenAskedText}.`,
  ],
  [
    'the same under a hub living below a path of its own, its redirects absolute',
    {
      '/jupyter/user/alice/api/status': hubRedirect(
        'http://127.0.0.1:35009/jupyter/hub/user/alice/api/status',
        307,
      ),
      '/jupyter/hub/user/alice/api/status': hubRedirect(
        `http://127.0.0.1:35009/jupyter/hub/login${next('/jupyter/hub/user/alice/api/status')}`,
      ),
      '/jupyter/hub/login': loginPage,
    },
    false,
    hubStoppedTokenAskedText,
    `${hubStoppedTokenAskedText}.`,
  ],
  [
    'a hub sending a caller without a token straight to its login page',
    {
      '/user/alice/api/status': hubRedirect(`/hub/login${next('/user/alice/api/status')}`),
      '/hub/login': loginPage,
    },
    false,
    tokenAskedText,
    `${tokenAskedText}.`,
  ],
  [
    'the same with a token that the hub does not know',
    {
      '/user/alice/api/status': hubRedirect(`/hub/login${next('/user/alice/api/status')}`),
      '/hub/login': loginPage,
    },
    true,
    'The token was refused',
    'The token was refused.',
  ],
  [
    "the user's server stopped, asked with a token: the hub's first answer tells",
    {
      '/user/alice/api/status': hubRedirect('/hub/user/alice/api/status'),
      '/hub/user/alice/api/status': hubRedirect(`/hub/login${next('/hub/user/alice/api/status')}`),
    },
    true,
    hubServerStoppedText,
    `${hubServerStoppedText}.`,
  ],
  [
    'a login page of some other server is no token asked for',
    {
      '/user/alice/api/status': hubRedirect(`/login${next('/user/alice/api/status')}`),
      '/login': loginPage,
    },
    false,
    'The server at this address is not a Jupyter server.',
    /gave an answer that is not a Jupyter server status/,
  ],
];

describe('a hub redirecting the call', () => {
  it.each(hubRoutes)('%s', async (_, routes, tokenSent, text, message) => {
    const transport = fakeTransport(
      ({ url }) => routes[new URL(url).pathname] ?? { status: 404, headers: {}, body: '' },
    );
    const base = Object.keys(routes)[0]?.replace(/\/api\/status$/, '') ?? '';
    const connection = {
      serverUrl: `http://127.0.0.1:35009${base}`,
      transport,
      ...(tokenSent ? { token: 'hub-made-token' } : {}),
    };
    const error: unknown = await getServerStatus({ connection }).then(
      () => null,
      (reason: unknown) => reason,
    );
    expect(connectionFailureText(error, tokenSent)).toBe(text);
    // Task windows show the message itself as the reason a call failed.
    expect((error as JupyterError).message).toMatch(message);
    // The dialog shows the token answers at the Token field.
    expect(isTokenFailure(error)).toBe(/token/.test(text));
    // The login page says nothing more: it is never fetched.
    const paths = transport.requests.map(({ url }) => new URL(url).pathname);
    expect(paths.filter((path) => path.endsWith('/hub/login'))).toEqual([]);
  });
});

/** JupyterHub 3's answer to a POST to /user/alice/api/terminals while alice's server is stopped. */
const hubMethodNotAllowed: TransportResponse = {
  status: 405,
  headers: {
    'content-type': 'text/html',
    server: 'TornadoServer/6.2',
    'x-jupyterhub-version': '3.0.0',
  },
  body: hubMethodNotAllowedPage,
};

const jsonRefusal = JSON.stringify({ message: 'Method Not Allowed', reason: null });

describe("a hub refusing to create or delete while the user's server is stopped", () => {
  const calls: [string, (connection: ServerConnection) => Promise<unknown>][] = [
    ['creating a terminal', (connection) => createTerminal({ connection })],
    ['deleting a terminal', (connection) => deleteTerminal({ connection, terminal_id: '1' })],
    [
      'creating a folder',
      (connection) => putContents({ connection, path: 'p', model: { type: 'directory' } }),
    ],
  ];
  const answers: [string, TransportResponse, string | null][] = [
    ["the hub's own page", hubMethodNotAllowed, hubServerStoppedText],
    [
      'a running server behind the hub refusing the method in JSON',
      {
        status: 405,
        headers: { 'content-type': 'application/json', 'x-jupyterhub-version': '3.0.0' },
        body: jsonRefusal,
      },
      null,
    ],
    [
      'the same page from something that is no hub',
      { ...hubMethodNotAllowed, headers: { 'content-type': 'text/html' } },
      null,
    ],
  ];
  const cases = calls.flatMap(([what, run]) =>
    answers.map(([answered, answer, text]) => ({ what, run, answered, answer, text })),
  );

  it.each(cases)('$what, $answered', async ({ run, answer, text }) => {
    const connection = {
      serverUrl: 'http://127.0.0.1:35009/user/alice',
      transport: fakeTransport(() => answer),
      token: 'hub-made-token',
    };
    const error: unknown = await run(connection).then(
      () => null,
      (reason: unknown) => reason,
    );
    expect(error).toBeInstanceOf(JupyterError);
    const { message } = error as JupyterError;
    if (text === null) {
      expect(connectionFailureText(error, true)).toBe('The server answered with status 405.');
      expect(message).toMatch(/failed with status 405/);
    } else {
      expect(connectionFailureText(error, true)).toBe(text);
      // Task windows show the message itself as the reason their terminal could not be made.
      expect(message).toBe(`${text}.`);
    }
  });
});
