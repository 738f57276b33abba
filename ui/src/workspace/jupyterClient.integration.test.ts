// Against a real Jupyter server: set HALYARD_JUPYTER_URL (e.g. the address that sim/start.sh
// prints) and, for a server that asks for one, HALYARD_JUPYTER_TOKEN. Everything is made inside
// one scratch folder at the server root, removed at the end.

import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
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
  putContents,
} from './jupyterClient';
import { nodeTransport } from '../bridge/nodeTransport';
import { selectModel } from './selection';
import { getTerminal, refreshTerminals, selectIdleTerminals, stdinFrame } from './terminalChannel';
import { authHeaders, type ServerConnection } from './connection';
import { TreeReading } from './treeReading';

const serverUrl = process.env.HALYARD_JUPYTER_URL?.replace(/\/+$/, '') ?? '';
const token = process.env.HALYARD_JUPYTER_TOKEN ?? '';
const connection: ServerConnection = {
  serverUrl,
  transport: nodeTransport,
  ...(token ? { token } : {}),
};
const scratch = `halyard it ${process.pid}-${Date.now()}`;
const project = `${scratch}/proj`;
const model = `${project}/Trained models/run 1`;

async function putFolder(path: string): Promise<void> {
  await putContents({ connection, path, model: { type: 'directory' } });
}

async function putJson(path: string, value: unknown): Promise<void> {
  const content = JSON.stringify(value);
  await putContents({ connection, path, model: { type: 'file', format: 'text', content } });
}

async function failureOf(action: Promise<unknown>): Promise<JupyterError> {
  const error: unknown = await action.then(
    () => undefined,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(JupyterError);
  return error as JupyterError;
}

describe.skipIf(serverUrl === '')('Jupyter client against a real server', () => {
  beforeAll(async () => {
    await putFolder(scratch);
  });

  afterAll(async () => {
    await deleteContents({ connection, path: scratch });
  });

  describe('contents', () => {
    it('answers the status call', async () => {
      await expect(getServerStatus({ connection })).resolves.toBeUndefined();
    });

    it.skipIf(token === '')('refuses a call without the token or with another one', async () => {
      const withToken = (other?: string) => ({
        connection: { serverUrl, transport: nodeTransport, ...(other ? { token: other } : {}) },
      });
      for (const refused of [withToken(), withToken(`${token}x`)]) {
        expect((await failureOf(getContents(refused))).status).toBe(403);
        expect((await failureOf(createTerminal(refused))).status).toBe(403);
      }
    });

    it('lists the root folder', async () => {
      const root = await getContents({ connection });
      expect(root.type).toBe('directory');
      expect(root.path).toBe('');
      expect(Array.isArray(root.content) && root.content.map((entry) => entry.name)).toContain(
        scratch,
      );
    });

    it('creates a folder and a file whose names hold spaces, reads and deletes them', async () => {
      const folder = `${scratch}/new folder`;
      await putFolder(folder);
      await putJson(`${folder}/metadata.json`, { isProjectFolder: true });

      const listing = await getContents({ connection, path: folder });
      expect(listing.content).toEqual([
        expect.objectContaining({
          name: 'metadata.json',
          path: `${folder}/metadata.json`,
          type: 'file',
          mimetype: 'application/json',
          content: null,
        }),
      ]);
      const file = await getContents({ connection, path: `${folder}/metadata.json` });
      expect(JSON.parse(file.content as string)).toEqual({ isProjectFolder: true });

      await deleteContents({ connection, path: folder });
      const gone = await failureOf(getContents({ connection, path: folder }));
      expect(gone.status).toBe(404);
    });

    it.each(['e2 "q\\ü', '100% a?b=c#d', '%2F..%2Fx', 'plus+semi;colon & <tag>', '日本語 🚀'])(
      'keeps %j one name on the way there and back: create, list, read, download',
      async (name) => {
        const folder = `${scratch}/${name}`;
        await putFolder(folder);
        await putJson(`${folder}/metadata.json`, { name });
        const scratchListing = await getContents({ connection, path: scratch });
        expect(Array.isArray(scratchListing.content) && scratchListing.content).toContainEqual(
          expect.objectContaining({ name, path: folder, type: 'directory' }),
        );
        const file = await getContents({ connection, path: `${folder}/metadata.json` });
        expect(JSON.parse(file.content as string)).toEqual({ name });
        const download = await fetch(fileDownloadUrl(serverUrl, `${folder}/metadata.json`), {
          headers: authHeaders(connection),
        });
        expect(download.status).toBe(200);
        expect(await download.json()).toEqual({ name });
        await deleteContents({ connection, path: folder });
        expect((await failureOf(getContents({ connection, path: folder }))).status).toBe(404);
      },
    );

    it.skipIf(token !== '')(
      'works through an address that redirects every call to the server, writes too',
      async () => {
        const redirector = createServer((request, response) => {
          const rest = (request.url ?? '').replace(/^\/moved/, '');
          response.writeHead(308, { Location: `${serverUrl}${rest}` }).end();
        });
        await new Promise<void>((resolve) => redirector.listen(0, '127.0.0.1', resolve));
        const { port } = redirector.address() as AddressInfo;
        const moved = {
          connection: { serverUrl: `http://127.0.0.1:${port}/moved`, transport: nodeTransport },
        };
        try {
          await getServerStatus(moved);
          const folder = `${scratch}/moved here`;
          await putContents({ ...moved, path: folder, model: { type: 'directory' } });
          expect((await getContents({ connection, path: folder })).type).toBe('directory');
          await deleteContents({ ...moved, path: folder });
          expect((await failureOf(getContents({ ...moved, path: folder }))).status).toBe(404);
        } finally {
          redirector.close();
        }
      },
    );

    it('reports a missing path with its status and the server answer', async () => {
      const error = await failureOf(getContents({ connection, path: `${scratch}/no such folder` }));
      expect(error.status).toBe(404);
      expect(error.body).toMatchObject({
        message: expect.stringContaining('no such folder') as unknown,
      });
    });

    it('reports an unreachable server without a status', async () => {
      const error = await failureOf(
        getContents({
          connection: { serverUrl: 'http://127.0.0.1:9', transport: nodeTransport },
          path: '',
        }),
      );
      expect(error.status).toBeUndefined();
    });
  });

  describe('project tree', () => {
    beforeAll(async () => {
      await putFolder(project);
      await putJson(`${project}/metadata.json`, { isProjectFolder: true });
      await putFolder(`${project}/Trained models`);
      await putFolder(`${project}/Compressed models`);
      await putFolder(model);
      await putJson(`${model}/metadata.json`, { task_type: 'train', status: 'completed' });
      await putContents({
        connection,
        path: `${model}/model.onnx`,
        model: { type: 'file', format: 'text', content: 'not read' },
      });
      await putFolder(`${model}/Converted`);
      await putFolder(`${model}/Converted/trt fp16`);
      await putJson(`${model}/Converted/trt fp16/metadata.json`, { status: 'completed' });
      await putJson(`${model}/Converted/trt fp16/benchmark.json`, [
        { status: 'completed', benchmark_result: { latency: 4.2 } },
      ]);
    });

    it('reads the whole project, JSON files deep inside included', async () => {
      const tree = await getProjectTree({ connection, path: project });
      expect(tree?.map((entry) => entry.name).sort()).toEqual([
        'Compressed models',
        'Trained models',
        'metadata.json',
      ]);
      const compressed = tree?.find((entry) => entry.name === 'Compressed models');
      expect(compressed?.content).toEqual([]);

      // Projects normally lie at the server root; only the kind and model names select.
      const selection = selectModel(tree ?? [], 'proj/Trained models/run 1', new TreeReading());
      expect(selection.modelInfo?.status).toBe('completed');
      expect(selection.convertInfo?.map((record) => record.path)).toEqual([
        `${model}/Converted/trt fp16`,
      ]);
      expect(selection.benchmarkInfo?.[0]?.benchmark_result?.latency).toBe(4.2);

      const run = tree?.find((entry) => entry.name === 'Trained models')?.content;
      expect(Array.isArray(run) && run[0].content).not.toContainEqual(
        expect.objectContaining({ name: 'model.onnx' }),
      );
    });

    it.each([
      {
        title: 'an empty folder gives an empty list',
        path: `${project}/Compressed models`,
        expected: [],
      },
      { title: 'a file gives null', path: `${project}/metadata.json`, expected: null },
    ])('$title', async ({ path, expected }) => {
      expect(await getProjectTree({ connection, path })).toEqual(expected);
    });

    it('re-reads on a poll only the files the server lists as changed, as a full read would', async () => {
      const reads: string[] = [];
      const counting: ServerConnection = {
        serverUrl,
        transport: {
          ...nodeTransport,
          request: (request, signal) => {
            reads.push(decodeURIComponent(new URL(request.url).pathname));
            return nodeTransport.request(request, signal);
          },
        },
      };
      const jsonReads = () => reads.splice(0).filter((path) => path.endsWith('.json'));
      const first = await getProjectTree({ connection: counting, path: project });
      expect(jsonReads()).toHaveLength(4);

      const unchanged = await getProjectTree({
        connection: counting,
        path: project,
        previous: first,
      });
      expect(jsonReads()).toEqual([]);
      expect(unchanged).toEqual(first);

      const file = `/api/contents/${model}/metadata.json`;
      await putJson(`${model}/metadata.json`, { status: 'completed', epoch: 2 });
      const changed = await getProjectTree({
        connection: counting,
        path: project,
        previous: first,
      });
      expect(jsonReads()).toEqual([file]);
      // The same size again at once: the server lists times of change finely enough to tell.
      await putJson(`${model}/metadata.json`, { status: 'completed', epoch: 3 });
      const again = await getProjectTree({
        connection: counting,
        path: project,
        previous: changed,
      });
      expect(jsonReads()).toEqual([file]);
      expect(again).toEqual(await getProjectTree({ connection, path: project }));
    });

    it('fails as a whole for a missing project', async () => {
      const error = await failureOf(getProjectTree({ connection, path: `${scratch}/gone` }));
      expect(error.status).toBe(404);
    });
  });

  describe('terminals', () => {
    it('creates, lists and deletes a terminal', async () => {
      const terminal = await createTerminal({ connection });
      expect((await listTerminals({ connection })).map((item) => item.name)).toContain(
        terminal.name,
      );

      // A fresh terminal is idle only once a day has passed; the clean-up leaves it alone.
      const listed = (await listTerminals({ connection })).filter(
        (item) => item.name === terminal.name,
      );
      expect(selectIdleTerminals(listed, Date.now())).toEqual([]);
      expect(selectIdleTerminals(listed, Date.parse(listed[0].last_activity) + 86_400_001)).toEqual(
        listed,
      );
      await refreshTerminals(connection);
      expect((await listTerminals({ connection })).map((item) => item.name)).toContain(
        terminal.name,
      );

      await deleteTerminal({ connection, terminal_id: terminal.name });
      expect((await listTerminals({ connection })).map((item) => item.name)).not.toContain(
        terminal.name,
      );
      const again = await failureOf(deleteTerminal({ connection, terminal_id: terminal.name }));
      expect(again.status).toBe(404);
    });

    it('runs a here-document typed into a terminal and hears its output', async () => {
      // The marker is computed by the script, so the echo of the typed text cannot contain it.
      const script =
        "\nimport sys\nprint('HALYARD' + '-MARKER-' + str(6 * 7), sys.version_info[0])\n";
      const typed = `python - <<'EOF'${script}\nEOF\n`;
      let opened = false;
      let resolveMarker: (frame: string) => void = () => {};
      const marker = new Promise<string>((resolve) => {
        resolveMarker = resolve;
      });
      const { name } = await getTerminal(connection, {
        onopen: (socket) => {
          opened = true;
          void socket.send(stdinFrame(typed));
        },
        onmessage: (message) => {
          if (message.data.includes('HALYARD-MARKER-42')) resolveMarker(message.data);
        },
      });
      try {
        const frame = await marker;
        expect(opened).toBe(true);
        expect(JSON.parse(frame)).toEqual([
          'stdout',
          expect.stringContaining('HALYARD-MARKER-42 3'),
        ]);
      } finally {
        await deleteTerminal({ connection, terminal_id: name });
      }
    }, 30_000);
  });
});
