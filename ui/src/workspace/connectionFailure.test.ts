import { describe, expect, it } from 'vitest';
import { JupyterError } from './jupyterError';
import { connectionFailureText } from './connectionFailure';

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
