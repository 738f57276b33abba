// The throwaway OpenSSH server of scripts/test-sshd.sh for a test of its own: a loopback port,
// its own host keys and a client config naming it `halyard-test`.
import { execFile } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const script = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/test-sshd.sh');
const run = promisify(execFile);

export async function startSshServer() {
  const dir = mkdtempSync(path.join(tmpdir(), 'halyard-sshd-'));
  const env = { ...process.env, SSHD_STATE_DIR: dir };
  const call = async (action) => {
    const { stdout } = await run(script, [action], { env, timeout: 60_000 });
    return Object.fromEntries(
      stdout
        .split('\n')
        .filter((line) => /^[A-Z_]+=/.test(line))
        .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]),
    );
  };
  const values = await call('start');
  return {
    dir,
    config: values.SSH_CONFIG,
    destination: values.SSH_DESTINATION,
    port: values.SSHD_PORT,
    knownHosts: path.join(dir, 'known_hosts'),
    clientKey: () => readFileSync(path.join(dir, 'client_key'), 'utf8'),
    /** Adds lines to the client config (they join its last Host block unless they open one). */
    addToConfig: (lines) => appendFileSync(values.SSH_CONFIG, `${lines.join('\n')}\n`),
    rekey: () => call('rekey'),
    stop: () => call('stop'),
    async remove() {
      await call('stop').catch(() => undefined);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** The pid of the app's ssh child that forwards `localPort`, or null when none runs. */
export async function tunnelProcess(localPort) {
  const { stdout } = await run('ps', ['-eo', 'pid=,args='], { timeout: 10_000 });
  const line = stdout.split('\n').find((entry) => {
    const [, program = ''] = entry.trim().split(/\s+/);
    return /(^|\/)ssh$/.test(program) && entry.includes(`-L 127.0.0.1:${localPort}:`);
  });
  return line ? Number(line.trim().split(/\s+/)[0]) : null;
}
