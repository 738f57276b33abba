// A simulator instance of a test's own that asks for a token and lives under a base path (the
// shape of a hub's single-user server), on a workspace and port that survive a stop, so that it
// can come back as it was.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const simDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../sim');
const run = promisify(execFile);

export function guardedServer({ token, base }) {
  const state = mkdtempSync(path.join(tmpdir(), 'halyard-conn-sim-'));
  const workspace = path.join(state, 'kept', 'workspace');
  let port = '';
  let values = {};
  const env = () => ({
    ...process.env,
    SIM_STATE_DIR: state,
    SIM_JUPYTER_TOKEN: token,
    SIM_JUPYTER_BASE_URL: base,
    ...(port ? { SIM_JUPYTER_PORT: port } : {}),
  });
  return {
    get url() {
      return values.JUPYTER_URL;
    },
    get port() {
      return values.JUPYTER_PORT;
    },
    /** Where the server leaves its runtime file, which `jupyter server list` reads. */
    runtimeDir: path.join(state, 'runtime'),
    async start() {
      const { stdout } = await run(path.join(simDir, 'start.sh'), ['--workspace', workspace], {
        env: env(),
        timeout: 120_000,
      });
      values = Object.fromEntries(
        stdout
          .split('\n')
          .filter((line) => /^[A-Z_]+=/.test(line))
          .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1).replace(/^'|'$/g, '')]),
      );
      port = values.JUPYTER_PORT;
    },
    async stop() {
      await run(path.join(simDir, 'stop.sh'), [], { env: env(), timeout: 60_000 });
    },
    async remove() {
      await this.stop().catch(() => undefined);
      rmSync(state, { recursive: true, force: true });
    },
  };
}

