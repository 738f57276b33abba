import { describe, expect, it } from 'vitest';
import { fakeTransport, jsonResponse } from '../bridge/testing/fakeTransport';
import { createTerminal, fileDownloadUrl, getContents, putContents } from './jupyterClient';
import { getTerminal } from './terminalChannel';
import { makeConnection, serverAddress } from './connection';

describe('serverAddress', () => {
  it.each([
    [{ jupyterIp: 'http://10.0.0.5', jupyterPort: '8888' }, 'http://10.0.0.5:8888'],
    [{ jupyterIp: 'https://gpu.example', jupyterPort: '443' }, 'https://gpu.example:443'],
    [{ jupyterIp: 'http://10.0.0.5', jupyterPort: null }, 'http://10.0.0.5:'],
    [{ jupyterPort: '8888' }, ':8888'],
    [{}, ':'],
    [
      { jupyterIp: 'https://gpu.example.com/user/alice/', jupyterPort: '443' },
      'https://gpu.example.com:443/user/alice',
    ],
    [{ jupyterIp: 'http://[::1]/user/bo', jupyterPort: '8888' }, 'http://[::1]:8888/user/bo'],
    [{ jupyterIp: 'http://10.0.0.5/', jupyterPort: '8888' }, 'http://10.0.0.5:8888'],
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

  it('sends the token with every call and the terminal socket, under the base path', async () => {
    const transport = fakeTransport((request) =>
      request.method === 'POST'
        ? jsonResponse(200, { name: '7', last_activity: '2024-01-01T00:00:00Z' })
        : jsonResponse(200, { name: '', path: '', type: 'directory', content: [] }),
    );
    const connection = makeConnection(
      {
        jupyterIp: 'https://gpu.example.com/user/alice/',
        jupyterPort: '8443',
        jupyterToken: 't0k',
      },
      transport,
    );

    await getContents({ connection, path: 'p' });
    await putContents({ connection, path: 'p/q', model: { type: 'directory' } });
    await getTerminal(connection, { onopen: () => undefined, onmessage: () => undefined });

    expect(transport.requests.map(({ method, url, headers }) => [method, url, headers])).toEqual([
      [
        'GET',
        expect.stringMatching(
          /^https:\/\/gpu\.example\.com:8443\/user\/alice\/api\/contents\/p\?\d+$/,
        ),
        { Authorization: 'token t0k' },
      ],
      [
        'PUT',
        'https://gpu.example.com:8443/user/alice/api/contents/p/q',
        { Authorization: 'token t0k', 'Content-Type': 'application/json' },
      ],
      [
        'POST',
        'https://gpu.example.com:8443/user/alice/api/terminals',
        { Authorization: 'token t0k' },
      ],
    ]);
    expect(transport.sockets.map(({ url, headers }) => [url, headers])).toEqual([
      [
        'wss://gpu.example.com:8443/user/alice/terminals/websocket/7',
        { Authorization: 'token t0k' },
      ],
    ]);
    expect(fileDownloadUrl(connection.serverUrl, 'p/m.onnx')).toBe(
      'https://gpu.example.com:8443/user/alice/files/p/m.onnx',
    );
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
