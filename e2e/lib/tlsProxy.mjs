// An HTTPS front for a simulator's plain Jupyter server, as a server run with its own certificate
// is: requests and WebSocket upgrades are passed on, and the Authorization header of every
// request that got past the TLS handshake is recorded. Certificates are made by openssl.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import https from 'node:https';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

/**
 * A self-signed certificate made out to `subjectAltName` ("IP:127.0.0.1", "DNS:x.example"):
 * {key, cert, fingerprint} with the SHA-256 fingerprint as upper-case hex pairs joined by ":".
 */
export function selfSignedCertificate(subjectAltName) {
  const dir = mkdtempSync(path.join(tmpdir(), 'halyard-cert-'));
  try {
    const key = path.join(dir, 'key.pem');
    const cert = path.join(dir, 'cert.pem');
    execFileSync('openssl', [
      'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '30', '-subj', '/CN=halyard-test-server',
      '-addext', `subjectAltName=${subjectAltName}`, '-keyout', key, '-out', cert,
    ], { stdio: 'ignore' });
    const fingerprint = execFileSync('openssl', ['x509', '-noout', '-fingerprint', '-sha256', '-in', cert], { encoding: 'utf8' })
      .trim()
      .replace(/^.*=/, '');
    return { key: readFileSync(key), cert: readFileSync(cert), fingerprint };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Starts the front for `target` with `certificate`; {port, credentials, restartWith(cert), close()}. */
export async function startTlsProxy(target, certificate) {
  const upstream = new URL(target);
  const credentials = [];
  const sockets = new Set();
  const server = https.createServer({ key: certificate.key, cert: certificate.cert }, (req, res) => {
    credentials.push(req.headers.authorization);
    const forward = http.request(
      { host: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers: { ...req.headers, host: upstream.host } },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      },
    );
    forward.on('error', (e) => {
      res.writeHead(502, { 'Content-Type': 'text/plain' });
      res.end(`proxy: ${e.message}`);
    });
    req.pipe(forward);
  });
  server.on('upgrade', (req, socket, head) => {
    credentials.push(req.headers.authorization);
    const back = net.connect(Number(upstream.port), upstream.hostname, () => {
      const lines = [`${req.method} ${req.url} HTTP/1.1`];
      for (let i = 0; i < req.rawHeaders.length; i += 2) {
        const name = req.rawHeaders[i];
        lines.push(`${name}: ${name.toLowerCase() === 'host' ? upstream.host : req.rawHeaders[i + 1]}`);
      }
      back.write(`${lines.join('\r\n')}\r\n\r\n`);
      if (head.length) back.write(head);
      socket.pipe(back).pipe(socket);
    });
    for (const end of [socket, back]) {
      sockets.add(end);
      end.on('close', () => sockets.delete(end));
      end.on('error', () => undefined);
    }
    socket.on('close', () => back.destroy());
    back.on('close', () => socket.destroy());
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    port: server.address().port,
    credentials,
    /** As a restarted server: every connection ends, and new ones get `next`. */
    restartWith(next) {
      server.setSecureContext({ key: next.key, cert: next.cert });
      server.closeAllConnections();
      for (const socket of sockets) socket.destroy();
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
