import { describe, expect, it } from 'vitest';
import { fakeTransport, jsonResponse } from '../bridge/testing/fakeTransport';
import { createTerminal, getContents } from './jupyterClient';
import { makeConnection, serverAddress } from './connection';

describe('serverAddress', () => {
  it.each([
    [{ jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' }, 'http://10.0.0.5:8888'],
    [{ jupyterIp: 'https://gpu.example', jupyterPort: '443' }, 'https://gpu.example:443'],
    [{ jupyterIp: 'http://10.0.0.5', jupyterPort: null }, 'http://10.0.0.5:'],
    [{ jupyterPort: '8888' }, ':8888'],
    [{}, ':'],
  ])('%j gives %s', (fields, expected) => {
    expect(serverAddress(fields)).toBe(expected);
  });
});

describe('makeConnection', () => {
  it('sends the contents and the terminal calls of one connection to one server', async () => {
    const transport = fakeTransport((request) =>
      request.method === 'POST'
        ? jsonResponse(200, { name: '1', last_activity: '2024-01-01T00:00:00Z' })
        : jsonResponse(200, { name: '', path: '', type: 'directory', content: [] }),
    );
    const connection = makeConnection(
      { jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' },
      transport,
    );

    await getContents({ connection });
    await createTerminal({ connection });

    expect(transport.requests.map((request) => new URL(request.url).origin)).toEqual([
      'http://10.0.0.5:8888',
      'http://10.0.0.5:8888',
    ]);
  });

  it('has an address no call accepts when no server is set', () => {
    expect(
      makeConnection(
        null,
        fakeTransport(() => jsonResponse(200, {})),
      ).serverUrl,
    ).toBe(':');
  });
});
