// An HTTP proxy put between the app and the simulator's Jupyter server, to see what the app asks
// for and when, without reading the server's logs.
import http from 'node:http';
import net from 'node:net';

/**
 * Passes every request on to `target` and records it as {method, path} (path without the query).
 * `refuse({method, path})` may answer a request itself with {status, body} instead;
 * `rewrite({method, path}, json)` may change a JSON answer (return it unchanged to keep it);
 * `delayMs` holds every request that long before it is passed on (a slow server). Resolves with
 * {port, requests, credentials, close()}: `credentials` lists the Authorization header of every
 * request, as sent (undefined for none). With `passUpgrades`, WebSocket upgrades are passed on and
 * recorded as requests too, and so is every chunk the client sends over one; each such chunk is
 * held `delayMs`, so that typing a command and hearing its output costs one round trip, as a
 * request does.
 */
export async function startRecordingProxy(target, { refuse = () => null, rewrite = null, delayMs = 0, passUpgrades = false } = {}) {
  const upstream = new URL(target);
  const requests = [];
  const credentials = [];
  const server = http.createServer((req, res) => {
    if (delayMs > 0) {
      req.pause();
      setTimeout(() => handle(req, res), delayMs);
    } else {
      handle(req, res);
    }
  });
  const handle = (req, res) => {
    if (res.destroyed) return;
    const seen = { method: req.method, path: decodeURIComponent(new URL(req.url, upstream).pathname) };
    requests.push(seen);
    credentials.push(req.headers.authorization);
    const refusal = refuse(seen);
    if (refusal) {
      res.writeHead(refusal.status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(refusal.body));
      return;
    }
    const forward = http.request(
      { host: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers: { ...req.headers, host: upstream.host } },
      (answer) => {
        if (!rewrite || !String(answer.headers['content-type'] ?? '').includes('json')) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
          return;
        }
        const chunks = [];
        answer.on('data', (chunk) => chunks.push(chunk));
        answer.on('end', () => {
          const body = JSON.stringify(rewrite(seen, JSON.parse(Buffer.concat(chunks).toString('utf8'))));
          const headers = { ...answer.headers, 'content-length': Buffer.byteLength(body) };
          delete headers['transfer-encoding'];
          delete headers.etag;
          res.writeHead(answer.statusCode, headers);
          res.end(body);
        });
      },
    );
    forward.on('error', (e) => {
      res.writeHead(502, { 'Content-Type': 'text/plain' });
      res.end(`proxy: ${e.message}`);
    });
    req.pipe(forward);
    req.resume();
  };
  const tunnels = new Set();
  if (passUpgrades) {
    server.on('upgrade', (req, client, head) => {
      requests.push({ method: 'UPGRADE', path: decodeURIComponent(new URL(req.url, upstream).pathname) });
      const toServer = net.connect(Number(upstream.port), upstream.hostname);
      tunnels.add(client).add(toServer);
      const path = decodeURIComponent(new URL(req.url, upstream).pathname);
      const held = (chunk) => (delayMs > 0 ? setTimeout(() => toServer.write(chunk), delayMs) : toServer.write(chunk));
      const lines = [`${req.method} ${req.url} HTTP/1.1`];
      for (let i = 0; i < req.rawHeaders.length; i += 2) {
        const name = req.rawHeaders[i];
        lines.push(`${name}: ${name.toLowerCase() === 'host' ? upstream.host : req.rawHeaders[i + 1]}`);
      }
      held(Buffer.concat([Buffer.from(`${lines.join('\r\n')}\r\n\r\n`), head]));
      client.on('data', (chunk) => {
        requests.push({ method: 'WS', path });
        held(chunk);
      });
      toServer.pipe(client);
      const end = () => {
        client.destroy();
        toServer.destroy();
      };
      client.on('error', end).on('close', end);
      toServer.on('error', end).on('close', end);
    });
  }
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    port: server.address().port,
    requests,
    credentials,
    close: () =>
      new Promise((resolve) => {
        for (const socket of tunnels) socket.destroy();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
