// Against the simulator's real Jupyter server (set HALYARD_JUPYTER_URL and SIM_STATE_DIR, as
// scripts/test-desktop.sh does): a script typed into a server terminal runs, and the password it
// carries is found nowhere on the server's disk once the terminal has been deleted; a marker the
// terminal sends in two frames counts once.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { nodeTransport } from '../../bridge/nodeTransport';
import type { ServerConnection } from '../../workspace/connection';
import { deleteTerminal } from '../../workspace/jupyterClient';
import { runInTerminal } from './terminalRun';

const serverUrl = process.env.HALYARD_JUPYTER_URL?.replace(/\/+$/, '') ?? '';
const stateDir = process.env.SIM_STATE_DIR ?? '';

function filesHolding(dir: string, secret: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    const stat = statSync(full, { throwIfNoEntry: false });
    if (!stat) return [];
    if (stat.isDirectory()) return filesHolding(full, secret);
    return stat.isFile() && readFileSync(full).includes(secret) ? [full] : [];
  });
}

describe.skipIf(serverUrl === '' || stateDir === '')(
  'a task script in a real server terminal',
  () => {
    it('runs, prints its marker, and leaves its password on no file of the server', async () => {
      const connection: ServerConnection = { serverUrl, transport: nodeTransport };
      const password = `pw-${process.pid}-${Date.now()}`;
      const script = `\npassword = ${JSON.stringify(password)}\nprint("The folder " + "has been created.")\n`;
      let markerSeen: () => void = () => {};
      const marker = new Promise<void>((resolve) => {
        markerSeen = resolve;
      });

      const terminal = await runInTerminal({
        connection,
        text: `python - <<'EOF'${script}\nEOF\n`,
        successMarker: 'The folder has been created.',
        onSuccess: () => markerSeen(),
      });
      await marker;
      await terminal.close();
      await deleteTerminal({ connection, terminal_id: terminal.name });
      // The shell ends on the hang-up that the deletion sends; give it a moment to write what it
      // would write.
      await new Promise((resolve) => setTimeout(resolve, 1500));

      expect(filesHolding(stateDir, password)).toEqual([]);
    }, 30_000);

    it('hears a marker printed in two writes, which the terminal sends in two frames', async () => {
      const connection: ServerConnection = { serverUrl, transport: nodeTransport };
      const frames: string[] = [];
      let successes = 0;
      let ended: () => void = () => {};
      const end = new Promise<void>((resolve) => {
        ended = resolve;
      });
      const terminal = await runInTerminal({
        connection,
        // The echo of this line holds the marker's two halves, never the marker whole.
        text: "printf 'The folder has'; sleep 1; printf ' been created.\\n'\n",
        successMarker: 'The folder has been created.',
        onSuccess: () => {
          successes += 1;
        },
        onOutput: (frame) => {
          frames.push(frame);
          if (/halyard-run-ended:\d+\r?\n/.test(frames.join(''))) ended();
        },
      });
      await end;
      await terminal.close();
      await deleteTerminal({ connection, terminal_id: terminal.name });

      expect(frames.some((frame) => frame.includes('The folder has been created.'))).toBe(false);
      expect(successes).toBe(1);
    }, 30_000);
  },
);
