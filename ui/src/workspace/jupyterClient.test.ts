import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createTerminal,
  deleteContents,
  deleteTerminal,
  fileDownloadUrl,
  getContents,
  getProjectTree,
  getServerStatus,
  JupyterError,
  listTerminals,
  PROJECT_READS_IN_FLIGHT,
  putContents,
} from './jupyterClient';
import {
  contentsResponder,
  fakeTransport,
  type FakeTree,
  jsonResponse,
  type Responder,
} from '../bridge/testing/fakeTransport';
import type { Transport, TransportRequest, TransportResponse } from '../bridge/transport';
import type { ServerConnection } from './connection';
import type { ContentsEntry } from './contentsEntry';
import {
  childNamed,
  childrenOf,
  readFirstBenchmarkStatus,
  readResultStatus,
} from './folderReading';
import { readOnArrival } from './fileJson';
import { TreeReading } from './treeReading';

const server = 'http://gpu.local:8888';
const nowSeconds = 1_700_000_123;
const anyEntry = { name: 'x', path: 'x', type: 'directory', content: [] };

let installed: Transport;

function install(respond: Responder) {
  const transport = fakeTransport(respond);
  installed = transport;
  return transport;
}

/** The server at `serverUrl` through the transport installed when the call starts. */
function at(serverUrl: string = server): ServerConnection {
  return { serverUrl, transport: installed };
}

async function failureOf(action: () => Promise<unknown>): Promise<JupyterError> {
  const error: unknown = await action().then(
    () => undefined,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(JupyterError);
  return error as JupyterError;
}

beforeEach(() => {
  vi.spyOn(Date, 'now').mockReturnValue(nowSeconds * 1000 + 999);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('requests', () => {
  const json = { 'Content-Type': 'application/json' };
  const cases: {
    title: string;
    call: () => Promise<unknown>;
    answer: unknown;
    expected: TransportRequest;
  }[] = [
    {
      title: 'root listing carries only the seconds as its query',
      call: () => getContents({ connection: at() }),
      answer: anyEntry,
      expected: {
        method: 'GET',
        url: `${server}/api/contents?${nowSeconds}`,
        requestClass: 'interactive',
      },
    },
    {
      title: 'names go in as listed, spaces percent-encoded by the URL parser',
      call: () => getContents({ connection: at(), path: 'my project/Trained models/run 1' }),
      answer: anyEntry,
      expected: {
        method: 'GET',
        url: `${server}/api/contents/my%20project/Trained%20models/run%201?${nowSeconds}`,
        requestClass: 'interactive',
      },
    },
    {
      title: 'names holding "#", "?", "%", "\\" or non-ASCII stay names',
      call: () => getContents({ connection: at(), path: 'p/run#2?a=1%20/e2 "q\\ü' }),
      answer: anyEntry,
      expected: {
        method: 'GET',
        url: `${server}/api/contents/p/run%232%3Fa%3D1%2520/e2%20%22q%5C%C3%BC?${nowSeconds}`,
        requestClass: 'interactive',
      },
    },
    {
      title: 'new folder',
      call: () =>
        putContents({ connection: at(), path: 'new project', model: { type: 'directory' } }),
      answer: anyEntry,
      expected: {
        method: 'PUT',
        url: `${server}/api/contents/new%20project`,
        headers: json,
        body: '{"type":"directory"}',
        requestClass: 'interactive',
      },
    },
    {
      title: 'new text file',
      call: () =>
        putContents({
          connection: at(),
          path: 'p/metadata.json',
          model: { type: 'file', format: 'text', content: '{"isProjectFolder":true}' },
        }),
      answer: { ...anyEntry, type: 'file', content: null },
      expected: {
        method: 'PUT',
        url: `${server}/api/contents/p/metadata.json`,
        headers: json,
        body: '{"type":"file","format":"text","content":"{\\"isProjectFolder\\":true}"}',
        requestClass: 'interactive',
      },
    },
    {
      title: 'delete carries no body and no content type',
      call: () => deleteContents({ connection: at(), path: 'p/Trained models/run1' }),
      answer: undefined,
      expected: {
        method: 'DELETE',
        url: `${server}/api/contents/p/Trained%20models/run1`,
        requestClass: 'interactive',
      },
    },
    {
      title: 'status goes to the address given',
      call: () => getServerStatus({ connection: at('https://other.host:9999') }),
      answer: { started: '2024-01-01T00:00:00Z' },
      expected: {
        method: 'GET',
        url: 'https://other.host:9999/api/status',
        requestClass: 'interactive',
      },
    },
    {
      title: "terminal calls go to the connection's server",
      call: () => listTerminals({ connection: at('http://127.0.0.1:8888') }),
      answer: [],
      expected: {
        method: 'GET',
        url: 'http://127.0.0.1:8888/api/terminals',
        requestClass: 'interactive',
      },
    },
    {
      title: 'terminal creation sends no body',
      call: () => createTerminal({ connection: at('http://127.0.0.1:8888') }),
      answer: { name: '3', last_activity: '2024-01-01T00:00:00Z' },
      expected: {
        method: 'POST',
        url: 'http://127.0.0.1:8888/api/terminals',
        requestClass: 'interactive',
      },
    },
    {
      title: 'terminal deletion by name',
      call: () => deleteTerminal({ connection: at('http://127.0.0.1:8888'), terminal_id: '3' }),
      answer: undefined,
      expected: {
        method: 'DELETE',
        url: 'http://127.0.0.1:8888/api/terminals/3',
        requestClass: 'interactive',
      },
    },
  ];

  it.each(cases)('$title', async ({ call, answer, expected }) => {
    const transport = install(() => jsonResponse(answer === undefined ? 204 : 200, answer));
    await call();
    expect(transport.requests).toEqual([expected]);
  });

  it("addresses terminals in the normal form of the connection's address", async () => {
    const transport = install(() => jsonResponse(200, []));
    await listTerminals({ connection: at('https://gpu.example:443') });
    expect(transport.requests[0].url).toBe('https://gpu.example/api/terminals');
  });

  it('yields the parsed answers', async () => {
    const terminal = { name: '7', last_activity: '2024-05-01T10:00:00Z' };
    install((request) =>
      request.method === 'POST' ? jsonResponse(200, terminal) : jsonResponse(200, [terminal]),
    );
    expect(await createTerminal({ connection: at() })).toEqual(terminal);
    expect(await listTerminals({ connection: at() })).toEqual([terminal]);
  });
});

describe('failures', () => {
  it.each([
    {
      title: 'missing path: status and parsed body',
      respond: () => jsonResponse(404, { message: "file or directory does not exist: 'x'" }),
      status: 404,
      body: { message: "file or directory does not exist: 'x'" },
      message:
        /^GET http:\/\/gpu\.local:8888\/api\/contents\/x failed with status 404: file or directory does not exist/,
    },
    {
      title: 'a body that is not JSON is kept as text',
      respond: () => ({ status: 502, headers: {}, body: 'Bad gateway' }),
      status: 502,
      body: 'Bad gateway',
      message: /status 502/,
    },
    {
      title: 'an empty error body',
      respond: () => ({ status: 403, headers: {}, body: '' }),
      status: 403,
      body: null,
      message: /status 403/,
    },
    {
      title: 'no answer at all: no status',
      respond: () => Promise.reject(new Error('Could not connect: Connection refused')),
      status: undefined,
      body: undefined,
      message: /^GET http:\/\/gpu\.local:8888\/api\/contents\/x got no answer: Could not connect/,
    },
    {
      title: 'a success that is not a contents entry',
      respond: () => jsonResponse(200, { hello: 'world' }),
      status: 200,
      body: { hello: 'world' },
      message: /not a contents entry/,
    },
  ])('$title', async ({ respond, status, body, message }) => {
    install(respond);
    const error = await failureOf(() => getContents({ connection: at(), path: 'x' }));
    expect(error.status).toBe(status);
    expect(error.body).toEqual(body);
    expect(error.message).toMatch(message);
    // The read's cache-busting query is sent, yet never shown: users see these messages.
    expect(error.message).not.toContain(String(nowSeconds));
  });

  it('refuses a server address that is not a URL without sending anything', async () => {
    const transport = install(() => jsonResponse(200, anyEntry));
    const error = await failureOf(() => getContents({ connection: at(':'), path: '' }));
    expect(error.status).toBeUndefined();
    expect(error.message).toMatch(/not a valid server address/);
    expect(transport.requests).toEqual([]);
  });

  it('refuses a terminal list that holds something else than terminals', async () => {
    install(() => jsonResponse(200, [{ name: 1 }]));
    expect((await failureOf(() => listTerminals({ connection: at() }))).message).toMatch(
      /not a terminal/,
    );
  });
});

describe('redirects', () => {
  const moved = 'http://gpu-new.local:8888/jupyter/api/contents/x';
  const redirecting =
    (status: number, location: string): Responder =>
    (request) =>
      request.url.includes('/jupyter/')
        ? jsonResponse(200, anyEntry)
        : { status, headers: { location }, body: '' };
  const calls = {
    GET: (connection: ServerConnection) => getContents({ connection, path: 'x' }),
    PUT: (connection: ServerConnection) =>
      putContents({ connection, path: 'x', model: { type: 'directory' } }),
    DELETE: (connection: ServerConnection) => deleteContents({ connection, path: 'x' }),
  };
  const cases: {
    method: keyof typeof calls;
    status: number;
    token?: string;
    location?: string;
    followed: boolean;
  }[] = [
    ...[301, 302, 303, 307, 308].map((status) => ({
      method: 'GET' as const,
      status,
      followed: true,
    })),
    { method: 'GET', status: 302, location: '/jupyter/api/contents/x', followed: true },
    { method: 'GET', status: 302, token: 'secret', followed: false },
    { method: 'GET', status: 307, token: 'secret', followed: false },
    { method: 'PUT', status: 302, followed: false },
    { method: 'PUT', status: 303, followed: false },
    { method: 'PUT', status: 307, followed: true },
    { method: 'DELETE', status: 301, followed: false },
    { method: 'DELETE', status: 308, followed: true },
    { method: 'GET', status: 302, location: 'http://[', followed: false },
  ];

  const titled = cases.map((c) => ({
    ...c,
    title: `${c.method} answered ${c.status}${c.token === undefined ? '' : ' with a token'}${
      c.location === undefined ? '' : ` to ${c.location}`
    }: ${c.followed ? 'followed' : 'the answer'}`,
  }));

  it.each(titled)('$title', async ({ method, status, token, location = moved, followed }) => {
    const transport = install(redirecting(status, location));
    const connection = { ...at(), ...(token === undefined ? {} : { token }) };
    if (followed) {
      await calls[method](connection);
      const [first, second] = transport.requests;
      expect(transport.requests).toHaveLength(2);
      // The same call again, there: a write is never turned into a read.
      expect(second).toEqual({ ...first, url: new URL(location, first?.url).href });
    } else {
      const error = await failureOf(() => calls[method](connection));
      expect(error.status).toBe(status);
      expect(error.message).toMatch(new RegExp(`failed with status ${status}$`));
      expect(transport.requests).toHaveLength(1);
    }
  });

  it('fails on a server that sends the call round in circles, after a bounded number', async () => {
    const transport = install(() => ({
      status: 302,
      headers: { location: '/api/contents/x' },
      body: '',
    }));
    const error = await failureOf(() => getContents({ connection: at(), path: 'x' }));
    expect(error.status).toBe(302);
    expect(transport.requests).toHaveLength(6);
  });
});

describe('fileDownloadUrl', () => {
  it.each([
    [
      server,
      'p/Trained models/run1/model.onnx',
      `${server}/files/p/Trained%20models/run1/model.onnx`,
    ],
    ['https://gpu.example:8443', 'a/b.bin', 'https://gpu.example:8443/files/a/b.bin'],
  ])('%s + %s', (serverUrl, path, expected) => {
    expect(fileDownloadUrl(serverUrl, path)).toBe(expected);
  });

  it('throws a clear error for an unusable server address', () => {
    expect(() => fileDownloadUrl(':', 'a/b')).toThrow(/not a valid server address/);
  });
});

describe('getProjectTree', () => {
  const tree: FakeTree = {
    proj: {
      'metadata.json': '{"isProjectFolder":true}',
      'notes.txt': 'not read',
      'Trained models': {
        run1: {
          'metadata.json': '{"status":"completed"}',
          'model.onnx': 'binary',
          Converted: { conv1: { 'benchmark.json': '[{"status":"error"}]' } },
        },
        empty: {},
      },
    },
    onlyText: { 'a.txt': 'x', 'b.onnx': 'y' },
    'file.json': '{}',
  };

  it('fills folders with their trees and JSON files with their text, dropping other files', async () => {
    install(contentsResponder(tree));
    const result = await getProjectTree({ connection: at(), path: 'proj' });
    const names = (entries: unknown) => (entries as { name: string }[]).map((e) => e.name);
    expect(names(result)).toEqual(['metadata.json', 'Trained models']);
    const [marker, trained] = result ?? [];
    expect(marker.content).toBe('{"isProjectFolder":true}');
    const [run1, empty] = trained.content as NonNullable<typeof result>;
    expect(names(run1.content)).toEqual(['metadata.json', 'Converted']);
    expect(empty).toMatchObject({ name: 'empty', content: [] });
    expect(JSON.stringify(run1.content)).toContain('[{\\"status\\":\\"error\\"}]');
  });

  it.each([
    { path: 'onlyText', expected: [] },
    { path: 'file.json', expected: null },
    { path: 'proj/Trained models/empty', expected: [] },
  ])('$path gives $expected', async ({ path, expected }) => {
    install(contentsResponder(tree));
    expect(await getProjectTree({ connection: at(), path })).toEqual(expected);
  });

  it('fails as a whole when one deep read fails', async () => {
    const answer = contentsResponder(tree);
    install((request) =>
      request.url.includes('conv1/benchmark.json')
        ? jsonResponse(500, { message: 'boom' })
        : answer(request),
    );
    const error = await failureOf(() => getProjectTree({ connection: at(), path: 'proj' }));
    expect(error.status).toBe(500);
  });

  describe('a name that cannot be read', () => {
    const project: FakeTree = {
      'metadata.json': '{"isProjectFolder":true}',
      'Trained models': {
        good: { 'metadata.json': '{"status":"completed"}' },
        'bad\udcff': { 'metadata.json': '{"status":"completed"}' },
        refused: { 'metadata.json': '{"status":"completed"}' },
        locked: { 'metadata.json': '{"status":"completed"}' },
      },
    };

    it('costs its own folder or file only, which stays in the tree with the reason', async () => {
      const answer = contentsResponder({ proj: project });
      const transport = install((request) => {
        if (request.url.includes('/refused?')) return jsonResponse(400, { message: 'Bad name' });
        if (request.url.includes('/locked/metadata.json')) return jsonResponse(403, {});
        return answer(request);
      });
      const result = await getProjectTree({ connection: at(), path: 'proj' });
      const models = childrenOf(childNamed(result, 'Trained models')) ?? [];
      const byName = Object.fromEntries(models.map((model) => [model.name, model]));
      expect(Object.keys(byName)).toEqual(['good', 'bad\udcff', 'refused', 'locked']);
      expect(childNamed(byName.good.content, 'metadata.json')?.content).toBe(
        '{"status":"completed"}',
      );
      const bad = byName['bad\udcff'];
      expect(bad.content).toEqual([]);
      expect(bad.unreadable).toMatch(/"bad\ufffd" cannot be sent .* not valid UTF-8/);
      expect(byName.refused).toMatchObject({
        content: [],
        unreadable: 'The server refused to read it (status 400: Bad name).',
      });
      const lockedFile = childNamed(byName.locked.content, 'metadata.json');
      expect(lockedFile?.content).toBeNull();
      expect(lockedFile?.unreadable).toContain('status 403');
      // Nothing was asked of the server under a name other than its own.
      expect(transport.requests.some((request) => request.url.includes('bad'))).toBe(false);
    });

    it('is read again at the next fetch, though its listing shows no change', async () => {
      let locked = true;
      const answer = contentsResponder({ proj: project });
      // Listings that show when each file changed and its size, as Jupyter's do.
      const stamped = (request: TransportRequest) => {
        const response = answer(request) as TransportResponse;
        const read = JSON.parse(response.body) as ContentsEntry;
        const stamp = (entry: ContentsEntry) => ({ ...entry, last_modified: 't0', size: 22 });
        const content = Array.isArray(read.content) ? read.content.map(stamp) : read.content;
        return jsonResponse(response.status, { ...stamp(read), content });
      };
      install((request) =>
        locked && request.url.includes('/locked/metadata.json')
          ? jsonResponse(403, {})
          : stamped(request),
      );
      const first = await getProjectTree({ connection: at(), path: 'proj' });
      locked = false;
      const second = await getProjectTree({ connection: at(), path: 'proj', previous: first });
      const lockedFolder = childNamed(childrenOf(childNamed(second, 'Trained models')), 'locked');
      const lockedFile = childNamed(lockedFolder?.content, 'metadata.json');
      expect(lockedFile?.unreadable).toBeUndefined();
      expect(lockedFile?.content).toBe('{"status":"completed"}');
    });

    it.each([
      { status: 500, title: 'a failing server' },
      { status: 502, title: 'a proxy without its server' },
      { status: 401, title: 'a refused login' },
      { status: 424, title: "a hub standing in for the user's stopped server" },
      { status: 429, title: 'a server asking to slow down' },
    ])('is no excuse for $title: the fetch fails as a whole', async ({ status }) => {
      const answer = contentsResponder({ proj: project });
      install((request) =>
        request.url.includes('/refused?') ? jsonResponse(status, {}) : answer(request),
      );
      const error = await failureOf(() => getProjectTree({ connection: at(), path: 'proj' }));
      expect(error.status).toBe(status);
    });
  });

  it('fails with 404 for a missing project', async () => {
    install(contentsResponder(tree));
    expect((await failureOf(() => getProjectTree({ connection: at(), path: 'gone' }))).status).toBe(
      404,
    );
  });

  it('reads in bulk, leaving the interactive connections to calls someone waits for', async () => {
    const transport = install(contentsResponder(tree));
    await getProjectTree({ connection: at(), path: 'proj' });
    expect(transport.requests.length).toBeGreaterThan(3);
    expect(new Set(transport.requests.map((request) => request.requestClass))).toEqual(
      new Set(['bulk']),
    );
  });

  it('has every request of a level in flight together', async () => {
    const answer = contentsResponder(tree);
    const held: { request: TransportRequest; release: () => void }[] = [];
    install(
      (request) =>
        new Promise((resolve) => {
          held.push({
            request,
            release: () => resolve(answer(request)),
          });
        }),
    );
    const fetching = getProjectTree({ connection: at(), path: 'proj/Trained models/run1' });
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    await settle();
    held.splice(0).forEach((item) => item.release());
    await settle();
    const level = held.map((item) => new URL(item.request.url).pathname);
    expect(level).toEqual([
      '/api/contents/proj/Trained%20models/run1/metadata.json',
      '/api/contents/proj/Trained%20models/run1/Converted',
    ]);
    while (held.length > 0) {
      held.splice(0).forEach((item) => item.release());
      await settle();
    }
    expect(await fetching).toHaveLength(2);
  });

  it('keeps at most PROJECT_READS_IN_FLIGHT reads in flight however wide the project, and reads it all', async () => {
    const models: FakeTree = {};
    for (let i = 0; i < 40; i += 1) {
      models[`m${i}`] = {
        'metadata.json': `{"n":${i}}`,
        Converted: { c: { 'benchmark.json': '[]' } },
      };
    }
    const answer = contentsResponder({ wide: { 'Trained models': models } });
    let inFlight = 0;
    let most = 0;
    const transport = install(async (request) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 1));
      inFlight -= 1;
      return answer(request);
    });
    const listing = await getProjectTree({ connection: at(), path: 'wide' });
    expect(most).toBe(PROJECT_READS_IN_FLIGHT);
    // the folder, "Trained models", and per model its folder, file, "Converted", "c" and file
    expect(transport.requests).toHaveLength(2 + 40 * 5);
    const model = listing?.[0].content as ContentsEntry[];
    expect(model.map((entry) => entry.name)).toEqual(Object.keys(models));
  });

  it('parses each result file as it arrives, so that reading the fetched tree parses none again', async () => {
    const model = {
      'metadata.json': '{"status":"completed"}',
      'benchmark.json': '[{"status":"ok"}]',
    };
    install(contentsResponder({ p: { 'Trained models': { m: model } } }));
    const reading = new TreeReading();
    const onFileRead = (file: ContentsEntry) => readOnArrival(file, reading);
    const listing = await getProjectTree({ connection: at(), path: 'p', onFileRead });
    const files = childrenOf(childNamed(childrenOf(listing?.[0]), 'm'));
    const parse = vi.spyOn(JSON, 'parse');
    expect(readResultStatus(files, reading)).toBe('completed');
    expect(readFirstBenchmarkStatus(files, reading)).toBe('ok');
    expect(parse).not.toHaveBeenCalled();
  });

  describe('cancelling', () => {
    const answer = contentsResponder(tree);
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

    /** Answers the project folder's listing; holds every other read until its signal aborts. */
    function holdDeepReads(fail?: string) {
      const held: AbortSignal[] = [];
      install((request, signal) => {
        const path = new URL(request.url).pathname;
        if (path === '/api/contents/proj' || path === '/api/contents/proj/Trained%20models') {
          return answer(request);
        }
        if (fail && path.endsWith(fail)) return jsonResponse(500, { message: 'boom' });
        if (!signal) throw new Error('a read without a signal cannot be cancelled');
        held.push(signal);
        return new Promise((_resolve, reject) => {
          signal.addEventListener('abort', () => reject(signal.reason as Error), { once: true });
        });
      });
      return held;
    }

    it('aborting the fetch cancels every read still in flight and rejects with its reason', async () => {
      const held = holdDeepReads();
      const caller = new AbortController();
      const fetching = getProjectTree({ connection: at(), path: 'proj', signal: caller.signal });
      await settle();
      await settle();
      expect(held.length).toBeGreaterThan(0);
      const reason = new Error('superseded');
      caller.abort(reason);
      await expect(fetching).rejects.toBe(reason);
      expect(held.every((signal) => signal.aborted)).toBe(true);
    });

    it('a failed read cancels its siblings, so the failed fetch holds no connection', async () => {
      const held = holdDeepReads('/Trained%20models/empty');
      const error = await failureOf(() => getProjectTree({ connection: at(), path: 'proj' }));
      expect(error.status).toBe(500);
      expect(held.length).toBeGreaterThan(0);
      expect(held.every((signal) => signal.aborted)).toBe(true);
    });

    it('an already aborted signal sends nothing', async () => {
      const transport = install(answer);
      const caller = new AbortController();
      caller.abort(new Error('gone'));
      await expect(
        getProjectTree({ connection: at(), path: 'proj', signal: caller.signal }),
      ).rejects.toThrow('gone');
      expect(transport.requests).toHaveLength(0);
    });
  });
});
