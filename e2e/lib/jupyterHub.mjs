// A real JupyterHub of a test's own (Debian's jupyterhub and configurable-http-proxy) on free
// loopback ports with its own state folder, one test user whose single-user server serves the
// simulator's demo workspace (jupyterhub_config.py). Users' servers and tokens are handled through
// the hub's REST API with a service token made for this run, as a hub admin would.
import { execFile, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { freePort } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const simDir = path.resolve(here, '../../sim');
const run = promisify(execFile);
const secret = () => randomBytes(24).toString('hex');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Starts the hub with `user`'s server running; resolves once that server answers. */
export async function startJupyterHub({ user = 'alice' } = {}) {
  const state = mkdtempSync(path.join(tmpdir(), 'halyard-hub-'));
  const log = path.join(state, 'hub.log');
  const instance = secret();
  const serviceToken = secret();
  // sim/stop.sh on this folder ends every process carrying the instance token.
  writeFileSync(path.join(state, 'instance'), `${instance}\n`, { mode: 0o600 });
  const [port, apiPort, proxyApiPort] = [await freePort(), await freePort(), await freePort()];
  const url = `http://127.0.0.1:${port}`;
  const output = openSync(log, 'a', 0o600);
  const hub = spawn('jupyterhub', ['-f', path.join(here, 'jupyterhub_config.py')], {
    cwd: state,
    env: {
      ...process.env,
      HALYARD_SIM_INSTANCE: instance,
      HUB_STATE_DIR: state,
      HUB_SIM_DIR: simDir,
      HUB_USER: user,
      HUB_PORT: String(port),
      HUB_API_PORT: String(apiPort),
      HUB_PROXY_API_PORT: String(proxyApiPort),
      HUB_SERVICE_TOKEN: serviceToken,
      CONFIGPROXY_AUTH_TOKEN: secret(),
      // Debian's proxy finds its modules in /usr/share/nodejs only with Debian's own node, which
      // looks there by itself; another node (a newer one from elsewhere) is told.
      NODE_PATH: ['/usr/share/nodejs', process.env.NODE_PATH].filter(Boolean).join(':'),
    },
    stdio: ['ignore', output, output],
  });
  let exited = null;
  hub.on('exit', (code, signal) => (exited = { code, signal }));

  const logTail = () => readFileSync(log, 'utf8').split('\n').slice(-40).join('\n');

  /** A call to the hub's REST API as the test's admin service: {status, body}. */
  async function api(method, apiPath, body) {
    const answer = await fetch(`${url}/hub/api${apiPath}`, {
      method,
      headers: { Authorization: `token ${serviceToken}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      redirect: 'manual',
      signal: AbortSignal.timeout(30_000),
    });
    const text = await answer.text();
    try {
      return { status: answer.status, body: text ? JSON.parse(text) : null };
    } catch {
      return { status: answer.status, body: text };
    }
  }

  async function waitUntil(what, check, ms = 120_000) {
    const deadline = Date.now() + ms;
    for (;;) {
      if (exited) throw new Error(`the hub exited (${JSON.stringify(exited)}) while ${what}:\n${logTail()}`);
      if (await check().catch(() => false)) return;
      if (Date.now() > deadline) throw new Error(`the hub: ${what} took over ${ms} ms:\n${logTail()}`);
      await sleep(250);
    }
  }

  const serverOf = async () => (await api('GET', `/users/${user}`)).body?.servers?.[''] ?? null;

  const hubHandle = {
    url,
    port,
    user,
    /** The single-user server's address, as a user types it. */
    userUrl: `${url}/user/${user}/`,
    state,
    /** A new API token for the user, made through the hub's REST API. */
    async newToken() {
      const { status, body } = await api('POST', `/users/${user}/tokens`, { note: 'halyard e2e' });
      if (status !== 201) throw new Error(`the hub made no token (status ${status}): ${JSON.stringify(body)}`);
      return body.token;
    },
    /** Starts the user's server and waits until it is ready and routed. */
    async startServer() {
      const { status, body } = await api('POST', `/users/${user}/server`);
      if (status !== 201 && status !== 202) {
        throw new Error(`the hub did not start the server (status ${status}): ${JSON.stringify(body)}`);
      }
      await waitUntil('starting the server', async () => (await serverOf())?.ready === true);
    },
    /** Stops the user's server and waits until the hub has let it go. */
    async stopServer() {
      const { status, body } = await api('DELETE', `/users/${user}/server`);
      if (status !== 204 && status !== 202) {
        throw new Error(`the hub did not stop the server (status ${status}): ${JSON.stringify(body)}`);
      }
      await waitUntil('stopping the server', async () => (await serverOf()) === null);
    },
    /** Stops the hub (which stops the user's server and the proxy), then anything left. */
    async close() {
      if (!exited) {
        hub.kill('SIGTERM');
        const deadline = Date.now() + 20_000;
        while (!exited && Date.now() < deadline) await sleep(100);
      }
      await run(path.join(simDir, 'stop.sh'), [], { env: { ...process.env, SIM_STATE_DIR: state }, timeout: 60_000 });
      rmSync(state, { recursive: true, force: true });
    },
  };

  try {
    await waitUntil('starting', async () => (await api('GET', '/')).status === 200);
    await hubHandle.startServer();
  } catch (e) {
    await hubHandle.close().catch(() => undefined);
    throw e;
  }
  return hubHandle;
}
