import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type FakeTransport,
  fakeTransport,
  jsonResponse,
} from '../../bridge/testing/fakeTransport';
import type { Transport, TransportRequest, TransportResponse } from '../../bridge/transport';
import type { GpuListState } from './gpuList';
import { GPU_QUERY_PERIOD_MS, startGpuQueryCycle } from './gpuQueryCycle';

const statusOf = (count: number) =>
  JSON.stringify({
    gpus: Array.from({ length: count }, (_, index) => ({
      index,
      uuid: `GPU-${index}`,
      name: 'A100',
      'temperature.gpu': 30,
      'utilization.gpu': 0,
      'memory.used': 4,
      'memory.total': 81920,
    })),
  });

const fileAnswer = (content: string) =>
  jsonResponse(200, {
    name: 'gpustat.json',
    path: 'gpustat.json',
    type: 'file',
    created: null,
    mimetype: 'application/json',
    content,
  });

let transport: FakeTransport;
let lists: GpuListState[];
let nextTerminal: number;
/** Answers to the status reads, handed out in the order the reads were made. */
let reads: ((answer: TransportResponse) => void)[];
/** Set to hold the creation of terminals until called. */
let terminalGate: Promise<void> | null;

function respond(request: TransportRequest): TransportResponse | Promise<TransportResponse> {
  const { pathname } = new URL(request.url);
  if (request.method === 'POST') {
    const answer = jsonResponse(200, { name: String(nextTerminal++), last_activity: '' });
    return terminalGate ? terminalGate.then(() => answer) : answer;
  }
  if (request.method === 'GET' && pathname.endsWith('/gpustat.json')) {
    return new Promise((resolve) => reads.push(resolve));
  }
  return jsonResponse(204, undefined);
}

const connection = () => ({ serverUrl: 'http://gpu.local:8888', transport });
const gpuCount = () => lists.at(-1)?.gpus?.length;
const deleted = () =>
  transport.requests
    .filter((request) => request.method === 'DELETE')
    .map((request) => new URL(request.url).pathname);
const frame = (which: number, text: string) =>
  transport.sockets[which].handlers.onMessage(JSON.stringify(['stdout', text]));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  lists = [];
  nextTerminal = 1;
  reads = [];
  terminalGate = null;
  transport = fakeTransport(respond);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('startGpuQueryCycle', () => {
  it('lets a newer read stand over an older one that ends later', async () => {
    startGpuQueryCycle(connection(), (list) => lists.push(list));
    await vi.advanceTimersByTimeAsync(0);
    frame(0, 'echo');
    frame(0, '$ ');
    await vi.advanceTimersByTimeAsync(0);
    const [older, newer] = reads;
    newer(fileAnswer(statusOf(2)));
    await vi.advanceTimersByTimeAsync(0);
    older(fileAnswer(statusOf(1)));
    await vi.advanceTimersByTimeAsync(0);
    expect(gpuCount()).toBe(2);
  });

  it('does not count failures of reads older than a good one towards the three in a row', async () => {
    startGpuQueryCycle(connection(), (list) => lists.push(list));
    await vi.advanceTimersByTimeAsync(0);
    for (let index = 0; index < 3; index += 1) frame(0, 'x');
    await vi.advanceTimersByTimeAsync(0);
    reads[2](fileAnswer(statusOf(2)));
    await vi.advanceTimersByTimeAsync(0);
    reads[0](fileAnswer(''));
    reads[1](fileAnswer(''));
    frame(0, 'x');
    await vi.advanceTimersByTimeAsync(0);
    reads[3](fileAnswer(''));
    await vi.advanceTimersByTimeAsync(0);
    expect(gpuCount()).toBe(2);
  });

  it('counts no failed read before the first status command was typed', async () => {
    startGpuQueryCycle(connection(), (list) => lists.push(list));
    await vi.advanceTimersByTimeAsync(0);
    transport.sockets[0].handlers.onOpen();
    const answerReads = async (answer: TransportResponse) => {
      for (let index = 0; index < 4; index += 1) frame(0, 'x');
      await vi.advanceTimersByTimeAsync(0);
      reads.splice(0).forEach((read) => read(answer));
      await vi.advanceTimersByTimeAsync(0);
    };
    await answerReads(jsonResponse(404, { message: 'No such file' }));
    expect(lists).toEqual([]);
    await vi.advanceTimersByTimeAsync(GPU_QUERY_PERIOD_MS);
    await answerReads(fileAnswer(''));
    expect(lists.at(-1)?.gpus).toEqual([]);
  });

  it('deletes a terminal whose name arrives after the cycle stopped, and types nothing', async () => {
    let open!: () => void;
    terminalGate = new Promise((resolve) => (open = resolve));
    const cycle = startGpuQueryCycle(connection(), (list) => lists.push(list));
    await vi.advanceTimersByTimeAsync(0);
    cycle.stop();
    open();
    await vi.advanceTimersByTimeAsync(0);
    expect(deleted()).toEqual(['/api/terminals/1']);
    transport.sockets[0].handlers.onOpen();
    await vi.advanceTimersByTimeAsync(3 * GPU_QUERY_PERIOD_MS);
    expect(transport.sockets[0].sent).toEqual([]);
  });

  it.each([
    { way: 'stops taking input', loses: 'send' },
    { way: 'closes its socket', loses: 'close' },
  ] as const)(
    'opens another terminal when its terminal $way, and gives up after three',
    async ({ loses }) => {
      // A shell that logged out leaves the host without the socket: sends on it fail.
      const broken = new Set<number>();
      const breakable: Transport = {
        request: transport.request,
        openSocket: (url, handlers) => {
          const which = transport.sockets.length;
          const handle = transport.openSocket(url, handlers);
          return {
            ...handle,
            send: (text) =>
              broken.has(which) ? Promise.reject(new Error('no such socket')) : handle.send(text),
          };
        },
      };
      startGpuQueryCycle({ serverUrl: 'http://gpu.local:8888', transport: breakable }, (list) =>
        lists.push(list),
      );
      for (let which = 0; which < 3; which += 1) {
        await vi.advanceTimersByTimeAsync(0);
        transport.sockets[which].handlers.onOpen();
        await vi.advanceTimersByTimeAsync(GPU_QUERY_PERIOD_MS);
        expect(transport.sockets[which].sent).toHaveLength(2);
        if (loses === 'send') {
          broken.add(which);
          await vi.advanceTimersByTimeAsync(GPU_QUERY_PERIOD_MS);
        } else {
          transport.sockets[which].handlers.onClose?.(1000, '');
        }
      }
      await vi.advanceTimersByTimeAsync(0);
      expect(transport.sockets).toHaveLength(3);
      expect(deleted()).toEqual(['/api/terminals/1', '/api/terminals/2', '/api/terminals/3']);
      expect(lists.at(-1)?.gpus).toEqual([]);
      expect(lists.at(-1)?.problem).toMatch(/keep closing/);
    },
  );
});
