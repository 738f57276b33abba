// A TCP relay in front of the Jupyter server that passes HTTP and terminal websockets through
// unchanged and watches the messages the app sends over the terminals' websockets: one holding a
// given text is dropped and its connection cut, as a network that fails just after the app sent
// it would; or it is passed on and reported, for a test that then does something to the server.
import net from 'node:net';

/**
 * Reads the complete frames of a client's websocket stream in `buffer` (masked, as a client
 * sends them): [{end, text}], where `end` is the offset after the frame, and the bytes left over.
 */
function clientFrames(buffer) {
  const frames = [];
  let at = 0;
  while (buffer.length - at >= 2) {
    let length = buffer[at + 1] & 0x7f;
    let header = 2;
    if (length === 126) {
      if (buffer.length - at < 4) break;
      length = buffer.readUInt16BE(at + 2);
      header = 4;
    } else if (length === 127) {
      if (buffer.length - at < 10) break;
      length = Number(buffer.readBigUInt64BE(at + 2));
      header = 10;
    }
    const masked = (buffer[at + 1] & 0x80) !== 0;
    const start = at + header + (masked ? 4 : 0);
    if (buffer.length < start + length) break;
    const payload = Buffer.from(buffer.subarray(start, start + length));
    if (masked) {
      const mask = buffer.subarray(at + header, at + header + 4);
      for (let i = 0; i < payload.length; i += 1) payload[i] ^= mask[i % 4];
    }
    frames.push({ begin: at, end: start + length, text: payload.toString('utf8') });
    at = start + length;
  }
  return frames;
}

/**
 * Relays 127.0.0.1:port to `target` (http://host:port). The first websocket message whose text
 * includes `cutAt` is dropped and both sides of its connection are destroyed. Resolves with
 * {port, cuts, close()}; `cuts` counts the connections cut.
 */
export async function startCuttingProxy(target, cutAt) {
  const state = { cuts: 0 };
  const relay = await startRelay(target, (text) => {
    if (!text.includes(cutAt)) return 'pass';
    state.cuts += 1;
    return 'cut';
  });
  return {
    port: relay.port,
    get cuts() {
      return state.cuts;
    },
    close: relay.close,
  };
}

/**
 * Relays 127.0.0.1:port to `target` (http://host:port) unchanged; calls `onSeen()` each time a
 * websocket message whose text includes `text` comes from the app. With `hold`, that message and
 * what follows it wait until the promise `onSeen()` returns has settled, so that what the test
 * does to the server meanwhile happens before the server could answer, however fast it is;
 * without, the message is passed on at once. Resolves with {port, close()}.
 */
export function startWatchingProxy(target, text, onSeen, { hold = false } = {}) {
  return startRelay(target, (message) => {
    if (!message.includes(text)) return 'pass';
    const seen = new Promise((resolve) => setImmediate(resolve)).then(onSeen);
    return hold ? seen : 'pass';
  });
}

/**
 * The relay of both proxies: `judge(text)` says of every message a client sends over a terminal's
 * websocket whether it is passed on ('pass'), dropped with its connection ('cut'), or held with
 * everything after it until a promise settles (the promise).
 */
async function startRelay(target, judge) {
  const upstream = new URL(target);
  const sockets = new Set();
  const server = net.createServer((client) => {
    const server = net.connect(Number(upstream.port), upstream.hostname);
    sockets.add(client);
    sockets.add(server);
    let pending = Buffer.alloc(0);
    let upgraded = false;
    // After a hold, the rest of the connection is passed on as it comes.
    let passThrough = false;
    client.on('data', (data) => {
      if (passThrough) {
        server.write(data);
        return;
      }
      if (!upgraded) {
        const text = data.toString('latin1');
        // Only a terminal's websocket is watched; other requests pass as they come.
        if (!/^GET [^ ]*\/terminals\/websocket\//.test(text)) {
          server.write(data);
          return;
        }
        const headEnd = text.indexOf('\r\n\r\n');
        upgraded = true;
        server.write(data.subarray(0, headEnd + 4));
        pending = Buffer.from(data.subarray(headEnd + 4));
      } else {
        pending = Buffer.concat([pending, data]);
      }
      const frames = clientFrames(pending);
      for (const frame of frames) {
        const verdict = judge(frame.text);
        if (verdict === 'cut') {
          client.destroy();
          server.destroy();
          return;
        }
        if (verdict !== 'pass') {
          // Held: this message and the rest go on, unjudged, once the verdict settles.
          const rest = Buffer.from(pending.subarray(frame.begin));
          pending = Buffer.alloc(0);
          client.pause();
          const release = () => {
            if (!server.destroyed) server.write(rest);
            client.resume();
          };
          passThrough = true;
          verdict.then(release, release);
          return;
        }
        server.write(pending.subarray(frame.begin, frame.end));
      }
      pending = Buffer.from(pending.subarray(frames.at(-1)?.end ?? 0));
    });
    server.on('data', (data) => client.write(data));
    const end = () => {
      client.destroy();
      server.destroy();
      sockets.delete(client);
      sockets.delete(server);
    };
    client.on('close', end);
    server.on('close', end);
    client.on('error', end);
    server.on('error', end);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(resolve);
      }),
  };
}
