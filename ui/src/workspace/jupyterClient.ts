// The app's only way to the project tree and the terminals of the user's Jupyter server.

import { type ContentsEntry, isContentsEntry } from './contentsEntry';
import { JupyterError } from './jupyterError';
import { getTerminalBase } from './terminalBase';
import { answerMessage, currentTransport } from '../bridge/transport';
import { reasonOf } from '../bridge/errors';

export type { ContentsEntry } from './contentsEntry';
export { JupyterError } from './jupyterError';

export interface TerminalRecord {
  name: string;
  /** ISO 8601 date-time of the terminal's last input or output. */
  last_activity: string;
}

/** What `putContents` creates: a folder, or a text file with its text. */
export type EntryModel = { type: 'directory' } | { type: 'file'; format: 'text'; content: string };

// Names go into the address as the server listed them and the URL parser encodes what a path may
// not hold (a space becomes %20). It leaves "%", "?" and "#" alone, which would turn part of a name
// into an escape, a query or a fragment, so those three are encoded first.
function encodePath(path: string): string {
  return path.replace(/[%?#]/g, encodeURIComponent);
}

function buildAddress(text: string): string {
  try {
    return new URL(text).href;
  } catch (error) {
    throw new JupyterError(`"${text}" is not a valid server address.`, { cause: error });
  }
}

function parseBody(text: string): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function serverMessage(body: unknown): string {
  const message = answerMessage(body);
  return message === null ? '' : `: ${message}`;
}

async function call(method: string, address: string, json?: unknown): Promise<unknown> {
  const url = buildAddress(address);
  const request =
    json === undefined
      ? { method, url }
      : {
          method,
          url,
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(json),
        };
  let response;
  try {
    response = await currentTransport().request(request);
  } catch (error) {
    const reason = reasonOf(error);
    throw new JupyterError(`${method} ${url} got no answer: ${reason}`, { cause: error });
  }
  const body = parseBody(response.body);
  const { status } = response;
  if (status < 200 || status > 299) {
    throw new JupyterError(`${method} ${url} failed with status ${status}${serverMessage(body)}`, {
      status,
      body,
    });
  }
  return body;
}

function expectEntry(answer: unknown, method: string, path: string): ContentsEntry {
  if (!isContentsEntry(answer)) {
    throw new JupyterError(`${method} of "${path}" gave an answer that is not a contents entry.`, {
      status: 200,
      body: answer,
    });
  }
  return answer;
}

function isTerminalRecord(value: unknown): value is TerminalRecord {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.name === 'string' && typeof record.last_activity === 'string';
}

function expectTerminal(answer: unknown, what: string): TerminalRecord {
  if (!isTerminalRecord(answer)) {
    throw new JupyterError(`${what} gave an answer that is not a terminal.`, {
      status: 200,
      body: answer,
    });
  }
  return answer;
}

function contentsAddress(serverUrl: string, path: string): string {
  return `${serverUrl}/api/contents${path === '' ? '' : `/${encodePath(path)}`}`;
}

/** Reads a folder (its children) or a file (its text); the query keeps every read off caches. */
export async function getContents({
  serverUrl,
  path = '',
}: {
  serverUrl: string;
  path?: string;
}): Promise<ContentsEntry> {
  const seconds = Math.floor(Date.now() / 1000);
  const answer = await call('GET', `${contentsAddress(serverUrl, path)}?${seconds}`);
  return expectEntry(answer, 'Reading', path);
}

export async function putContents({
  serverUrl,
  path,
  model,
}: {
  serverUrl: string;
  path: string;
  model: EntryModel;
}): Promise<ContentsEntry> {
  const answer = await call('PUT', contentsAddress(serverUrl, path), model);
  return expectEntry(answer, 'Creating', path);
}

export async function deleteContents({
  serverUrl,
  path,
}: {
  serverUrl: string;
  path: string;
}): Promise<void> {
  await call('DELETE', contentsAddress(serverUrl, path));
}

/** Succeeds when a Jupyter server answers at `url`; the Server Host dialog's connection test. */
export async function getServerStatus({ url }: { url: string }): Promise<void> {
  await call('GET', `${url}/api/status`);
}

export async function listTerminals(): Promise<TerminalRecord[]> {
  const answer = await call('GET', `${getTerminalBase()}/api/terminals`);
  if (!Array.isArray(answer)) {
    throw new JupyterError('Listing terminals gave an answer that is not a list.', {
      status: 200,
      body: answer,
    });
  }
  return answer.map((item) => expectTerminal(item, 'Listing terminals'));
}

export async function createTerminal(): Promise<TerminalRecord> {
  return expectTerminal(
    await call('POST', `${getTerminalBase()}/api/terminals`),
    'Creating a terminal',
  );
}

export async function deleteTerminal({ terminal_id }: { terminal_id: string }): Promise<void> {
  await call('DELETE', `${getTerminalBase()}/api/terminals/${encodePath(terminal_id)}`);
}

/** Where a plain GET returns the bytes of the file at `path`. */
export function fileDownloadUrl(serverUrl: string, path: string): string {
  return buildAddress(`${serverUrl}/files/${encodePath(path)}`);
}

async function fillChildren(
  serverUrl: string,
  children: ContentsEntry[],
): Promise<ContentsEntry[]> {
  const kept = children.filter(
    (child) => child.type === 'directory' || child.mimetype === 'application/json',
  );
  return Promise.all(
    kept.map(async (child): Promise<ContentsEntry> => {
      if (child.type === 'directory') {
        const content = (await getProjectTree({ serverUrl, path: child.path })) ?? [];
        return { ...child, content };
      }
      const file = await getContents({ serverUrl, path: child.path });
      return { ...child, content: typeof file.content === 'string' ? file.content : null };
    }),
  );
}

/**
 * The folder's children, each folder filled with its own tree and each JSON file with its text;
 * null when `path` is a file. One request per folder and JSON file, a level's requests together;
 * the first failure fails the whole fetch, so a caller never sees a partial tree.
 */
export async function getProjectTree({
  serverUrl,
  path,
}: {
  serverUrl: string;
  path: string;
}): Promise<ContentsEntry[] | null> {
  const folder = await getContents({ serverUrl, path });
  return Array.isArray(folder.content) ? fillChildren(serverUrl, folder.content) : null;
}
