// A loopback HTTP server that misbehaves on purpose, for the tests of the host's time limits and
// downloads: the path picks what it does (a body cut short, an answer that never comes, an error
// page). Raw sockets, so that it can break the protocol exactly where a real proxy does.
import net from 'node:net';

const head = (status, headers) =>
  `HTTP/1.1 ${status}\r\n${Object.entries(headers)
    .map(([k, v]) => `${k}: ${v}\r\n`)
    .join('')}Connection: close\r\n\r\n`;

const chunk = (data) => `${Buffer.byteLength(data).toString(16)}\r\n${data}\r\n`;

export const MODEL = 'ONNX model bytes';

/** What each path does with the connection that asked for it. */
const routes = {
  '/files/model.onnx': (socket) => socket.end(head('200 OK', { 'Content-Length': MODEL.length }) + MODEL),
  '/files/missing': (socket) => {
    const page = '<html>404: Not Found</html>';
    socket.end(head('404 Not Found', { 'Content-Type': 'text/html', 'Content-Length': page.length }) + page);
  },
  // A proxy in front of the server that gives up between two chunks.
  '/files/cut-between-chunks': (socket) =>
    socket.end(head('200 OK', { 'Transfer-Encoding': 'chunked' }) + chunk('x'.repeat(4096)) + chunk('y'.repeat(100))),
  '/files/cut-fixed-length': (socket) => socket.end(head('200 OK', { 'Content-Length': 5000 }) + 'x'.repeat(1000)),
  // `?bytes=N` bytes of zeros, in pieces, at the pace the client reads them.
  '/files/big': (socket, query) => {
    const total = Number(query.get('bytes'));
    const piece = Buffer.alloc(1 << 16);
    let sent = 0;
    socket.write(head('200 OK', { 'Content-Length': total, 'Content-Type': 'application/octet-stream' }));
    const pump = () => {
      while (sent < total) {
        const part = piece.subarray(0, Math.min(piece.length, total - sent));
        sent += part.length;
        if (!socket.write(part)) return socket.once('drain', pump);
      }
      socket.end();
      return undefined;
    };
    pump();
  },
  '/api/status': (socket) => socket.end(head('200 OK', { 'Content-Type': 'application/json', 'Content-Length': 2 }) + '{}'),
  // Accepts, reads the request, never answers.
  '/stall': () => {},
  // Answers `?ms=N` milliseconds later, with a body that names a few fields.
  '/late': (socket, query) => {
    const body = JSON.stringify({ status: 'completed', headers: ['a', 'b'], note: 'late answer' });
    const answer = () =>
      socket.end(head('200 OK', { 'Content-Type': 'application/json', 'Content-Length': body.length }) + body);
    setTimeout(answer, Number(query.get('ms'))).unref();
  },
};

/** Starts the server; `open()` counts the connections the clients still hold open. */
export async function startFaultyServer() {
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
    let request = '';
    socket.on('data', (data) => {
      if (request.includes('\r\n\r\n')) return;
      request += data.toString('latin1');
      if (!request.includes('\r\n\r\n')) return;
      const url = new URL(request.split(' ')[1], 'http://localhost');
      (routes[url.pathname] ?? ((s) => s.end(head('404 Not Found', { 'Content-Length': 0 }))))(socket, url.searchParams);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    url: (path) => base + path,
    open: () => sockets.size,
    async close() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
