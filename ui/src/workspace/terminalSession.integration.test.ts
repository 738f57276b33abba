// Against the simulator's real Jupyter server (set HALYARD_JUPYTER_URL, as scripts/test-desktop.sh
// does): a session's whole life on a real terminal, from creation to deletion.

import { describe, expect, it } from 'vitest';
import { nodeTransport } from '../bridge/nodeTransport';
import type { ServerConnection } from './connection';
import { listTerminals } from './jupyterClient';
import { openTerminalSession } from './terminalSession';

const serverUrl = process.env.HALYARD_JUPYTER_URL?.replace(/\/+$/, '') ?? '';
const connection: ServerConnection = { serverUrl, transport: nodeTransport };

const terminalNames = async () => (await listTerminals({ connection })).map((t) => t.name);

async function eventually(what: string, probe: () => Promise<boolean>, ms: number) {
  const deadline = Date.now() + ms;
  while (!(await probe())) {
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

function closeHeard() {
  let heard: (close: { code: number; reason: string }) => void = () => {};
  const closed = new Promise<{ code: number; reason: string }>((resolve) => (heard = resolve));
  return { closed, onClose: (code: number, reason: string) => heard({ code, reason }) };
}

describe.skipIf(serverUrl === '')('a terminal session on a real server', () => {
  it('types behind the preamble, hears the output, and deletes the terminal on dispose', async () => {
    let output = '';
    let markerSeen: () => void = () => {};
    const marker = new Promise<void>((resolve) => (markerSeen = resolve));
    const session = openTerminalSession(connection, {
      label: 'test',
      onFrame: (frame) => {
        output += (JSON.parse(frame) as string[])[1] ?? '';
        // Computed by the shell, so the echo of the typed line cannot hold it.
        if (output.includes('HISTFILE=[] 42')) markerSeen();
      },
    });
    const name = await session.ready;
    try {
      expect(await terminalNames()).toContain(name);
      await session.type('echo "HISTFILE=[$HISTFILE]" $((6 * 7))\n');
      await marker;
    } finally {
      session.dispose();
    }
    await eventually('the deletion', async () => !(await terminalNames()).includes(name), 5_000);
  }, 30_000);

  it('deletes a terminal whose creation ends after the session was disposed', async () => {
    const before = await terminalNames();
    const session = openTerminalSession(connection, { label: 'test' });
    session.dispose();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await eventually(
      'the deletion of the late terminal',
      async () => (await terminalNames()).every((name) => before.includes(name)),
      5_000,
    );
  }, 30_000);

  it('reports the close when the shell logs itself out at its idle limit', async () => {
    const { closed, onClose } = closeHeard();
    const session = openTerminalSession(connection, {
      label: 'test',
      idleLogoutSeconds: 1,
      onClose,
    });
    const name = await session.ready;
    const { code } = await closed;
    expect(code).toBeGreaterThanOrEqual(1000);
    await expect(session.type('echo late\n')).rejects.toMatchObject({
      failure: { kind: 'closed', code },
    });
    session.dispose();
    await eventually(
      'the end of the terminal',
      async () => !(await terminalNames()).includes(name),
      5_000,
    );
  }, 30_000);
});
