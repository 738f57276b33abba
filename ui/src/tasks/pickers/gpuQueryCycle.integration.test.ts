// Against a real Jupyter server whose terminals find a `gpustat`: set HALYARD_JUPYTER_URL (e.g.
// the address that sim/start.sh prints).

import { describe, expect, it } from 'vitest';
import { nodeTransport } from '../../bridge/nodeTransport';
import type { Transport } from '../../bridge/transport';
import type { ServerConnection } from '../../workspace/connection';
import { listTerminals } from '../../workspace/jupyterClient';
import { getTerminal, stdinFrame } from '../../workspace/terminalChannel';
import type { GpuListState } from './gpuList';
import {
  GPU_QUERY_COMMAND,
  GPU_QUERY_PERIOD_MS,
  startGpuQueryCycle,
  TERMINAL_SETUP_COMMAND,
} from './gpuQueryCycle';

const serverUrl = process.env.HALYARD_JUPYTER_URL?.replace(/\/+$/, '') ?? '';
const connection: ServerConnection = { serverUrl, transport: nodeTransport };

/** Names of the terminals created through it, so that other tests' terminals do not count. */
function recordingConnection(): { connection: ServerConnection; created: string[] } {
  const created: string[] = [];
  const transport: Transport = {
    ...nodeTransport,
    request: async (request) => {
      const response = await nodeTransport.request(request);
      if (request.method === 'POST' && request.url.endsWith('/api/terminals')) {
        created.push((JSON.parse(response.body) as { name: string }).name);
      }
      return response;
    },
  };
  return { connection: { serverUrl, transport }, created };
}

async function eventually<T>(
  what: string,
  probe: () => T | undefined | Promise<T | undefined>,
  ms: number,
) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const terminalNames = async () => (await listTerminals({ connection })).map((t) => t.name);

describe.skipIf(serverUrl === '')('GPU query cycle against a real server', () => {
  it('lists the server GPUs and leaves no terminal behind when stopped', async () => {
    const recording = recordingConnection();
    let list: GpuListState | undefined;
    const cycle = startGpuQueryCycle(recording.connection, (heard) => (list = heard));
    try {
      const gpus = await eventually('a GPU list', () => list?.gpus ?? undefined, 15_000);
      expect(gpus.length).toBeGreaterThan(0);
      expect(gpus.every((gpu) => gpu.name !== '' && gpu.memoryTotal !== null)).toBe(true);
      expect(recording.created).toHaveLength(1);
      expect(await terminalNames()).toContain(recording.created[0]);
    } finally {
      cycle.stop();
    }
    await eventually(
      'the deletion of the terminal',
      async () => (!(await terminalNames()).includes(recording.created[0]) ? true : undefined),
      5_000,
    );
  }, 30_000);

  it('ends its terminal on the server once the queries stop, as when its window closes', async () => {
    let socketOpen!: (send: (text: string) => Promise<void>) => void;
    const opened = new Promise<(text: string) => Promise<void>>(
      (resolve) => (socketOpen = resolve),
    );
    const { name } = await getTerminal(connection, {
      onopen: (socket) => socketOpen((text) => socket.send(stdinFrame(text))),
      onmessage: () => {},
    });
    const type = await opened;
    await type(TERMINAL_SETUP_COMMAND);
    await type(GPU_QUERY_COMMAND);
    expect(await terminalNames()).toContain(name);
    await eventually(
      'the end of the idle terminal',
      async () => (!(await terminalNames()).includes(name) ? true : undefined),
      5 * GPU_QUERY_PERIOD_MS + 5_000,
    );
  }, 30_000);
});
