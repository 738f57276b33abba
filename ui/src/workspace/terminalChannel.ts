// Server terminals as a channel: create one, attach to its websocket, type into it, hear what it
// prints; and keep forgotten terminals from piling up on the server.

import {
  createTerminal,
  deleteTerminal,
  listTerminals,
  type TerminalRecord,
} from './jupyterClient';
import { authHeaders, type ServerConnection } from './connection';
import { isRecord } from './contentsEntry';
import { encodedSegment } from './serverPaths';

export const TERMINAL_IDLE_LIMIT_MS = 86_400_000;
const WEBSOCKET_PATH = '/terminals/websocket';
const INPUT_CHANNEL = 'stdin';

/** The open socket handed to `onopen`; send frames built with `stdinFrame`. */
export interface TerminalSocket {
  send: (frame: string) => Promise<void>;
}

export interface TerminalMessage {
  /** The raw text of one frame. */
  data: string;
}

export interface TerminalHandlers {
  onopen: (socket: TerminalSocket) => void;
  onmessage: (message: TerminalMessage) => void | Promise<void>;
  /** The socket failed; without this handler the failure only reaches the console. */
  onerror?: (message: string) => void;
  /** The socket closed, from either side. */
  onclose?: (code: number, reason: string) => void;
}

/** A terminal made by `getTerminal`: its server name, and a way to drop its socket. */
export interface AttachedTerminal {
  name: string;
  /** Closes the socket only; the terminal goes on running on the server. */
  close: () => Promise<void>;
}

/** The frame that types `text` into the terminal; include the line break that runs a command. */
export function stdinFrame(text: string): string {
  return JSON.stringify([INPUT_CHANNEL, text]);
}

/** http becomes ws and https becomes wss, as RFC 6455 pairs them. */
export function terminalSocketUrl(serverUrl: string, name: string): string {
  const match = /^(https?):\/\//i.exec(serverUrl);
  if (!match) {
    throw new Error(`"${serverUrl}" is not an http or https address.`);
  }
  const scheme = match[1].toLowerCase() === 'https' ? 'wss' : 'ws';
  return `${scheme}://${serverUrl.slice(match[0].length)}${WEBSOCKET_PATH}/${encodedSegment(name)}`;
}

function dispatch(handlers: TerminalHandlers, message: TerminalMessage): void {
  // A handler still busy with one frame must not hold back the next, so its failure can only be
  // reported, not returned to anyone.
  const report = (error: unknown) => console.error('Terminal output handler failed:', error);
  try {
    const result = handlers.onmessage(message);
    if (result instanceof Promise) result.catch(report);
  } catch (error) {
    report(error);
  }
}

/**
 * Creates a server terminal and attaches to it. Yields as soon as the socket exists, before it is
 * open; the caller types through the socket given to `onopen`.
 */
export async function getTerminal(
  connection: ServerConnection,
  handlers: TerminalHandlers,
  terminalName?: string,
): Promise<AttachedTerminal> {
  // The socket must reach the server that created the terminal, so both use one connection,
  // whose address is checked before a terminal is made that nothing could attach to.
  terminalSocketUrl(connection.serverUrl, '');
  const { name } = await createTerminal({ connection, name: terminalName });
  const url = terminalSocketUrl(connection.serverUrl, name);
  const socket = connection.transport.openSocket(
    url,
    {
      onOpen: () => handlers.onopen({ send: socket.send }),
      onMessage: (data) => dispatch(handlers, { data }),
      onError: (message) => {
        if (handlers.onerror) handlers.onerror(message);
        else console.warn(`Terminal socket ${url}: ${message}`);
      },
      onClose: (code, reason) => handlers.onclose?.(code, reason),
    },
    authHeaders(connection),
  );
  return { name, close: socket.close };
}

/** Terminals whose last activity lies more than the idle limit before `now`. */
export function selectIdleTerminals(terminals: TerminalRecord[], now: number): TerminalRecord[] {
  return terminals.filter(
    (terminal) => now - Date.parse(terminal.last_activity) > TERMINAL_IDLE_LIMIT_MS,
  );
}

/** Deletes the terminals idle for more than a day; ends when every deletion has ended. */
export async function refreshTerminals(connection: ServerConnection): Promise<void> {
  const terminals = await listTerminals({ connection });
  const idle = selectIdleTerminals(terminals, Date.now());
  await Promise.all(
    idle.map((terminal) => deleteTerminal({ connection, terminal_id: terminal.name })),
  );
}

/**
 * The first "{...}" (up to the first "}" after the first "{") of a terminal's text, read as a JSON
 * object; undefined for anything else, since prompts and echoed input arrive on the same channel.
 */
export function objectInText(text: string): Record<string, unknown> | undefined {
  try {
    const start = text.indexOf('{');
    const end = start < 0 ? -1 : text.indexOf('}', start);
    if (end < 0) return undefined;
    const value: unknown = JSON.parse(text.slice(start, end + 1));
    return isRecord(value) ? value : undefined;
  } catch {
    return undefined;
  }
}
