// The app's only way to the project tree and the terminals of the user's Jupyter server.

import { type ContentsEntry, isContentsEntry, isRecord, listedAsRead } from './contentsEntry';
import { type AnswerDetails, JupyterError } from './jupyterError';
import { asksHubLogin, hubAnswerText } from './connectionFailure';
import { type LimitedRun, parallelLimit } from './parallelLimit';
import { authHeaders, type ServerConnection } from './connection';
import { answerMessage } from './serverAnswer';
import { encodedSegment, serverPathUrl, UnsendableNameError } from './serverPaths';
import { reasonOf } from '../bridge/errors';
import type { RequestClass } from '../bridge/hostApi';
import type { TransportRequest, TransportResponse } from '../bridge/transport';

export type { ContentsEntry } from './contentsEntry';
export { JupyterError } from './jupyterError';

export interface TerminalRecord {
  name: string;
  /** ISO 8601 date-time of the terminal's last input or output. */
  last_activity: string;
}

/** What `putContents` creates: a folder, or a text file with its text. */
export type EntryModel = { type: 'directory' } | { type: 'file'; format: 'text'; content: string };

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

interface CallOptions {
  /** Sent as the JSON body. */
  json?: unknown;
  signal?: AbortSignal;
  /** Every call is one someone waits for, except the project fetch's reads. */
  requestClass?: RequestClass;
  /**
   * Sends the current second as the query, which keeps the read off caches. The query is kept
   * out of the failure's message: it would only make the address shown to the user unreadable.
   */
  uncached?: boolean;
}

/** The most redirects a call follows: a server sending it round in circles fails at the last. */
const MAX_REDIRECTS = 5;

/**
 * Where a redirect sends the call on unchanged, or null when it is not to be followed: only a
 * call without a token follows any (one with a token would take it along), a read on every kind,
 * any other method only where the same call is to be repeated there (307, 308); the others would
 * turn a write into a read that passes for its success. Not past a hub's login page either: it
 * says all that is to know.
 */
function redirectTarget(request: TransportRequest, details: AnswerDetails): string | null {
  const { status, location } = details;
  if (request.headers?.Authorization !== undefined || location === undefined) return null;
  if (asksHubLogin(details)) return null;
  const repeats = status === 307 || status === 308;
  const read = request.method === 'GET' && (status === 301 || status === 302 || status === 303);
  if (!repeats && !read) return null;
  return URL.canParse(location, request.url) ? new URL(location, request.url).href : null;
}

function answerDetails(response: TransportResponse, body: unknown): AnswerDetails {
  const { location } = response.headers;
  return {
    status: response.status,
    body,
    ...(location === undefined ? {} : { location }),
    ...(response.headers['x-jupyterhub-version'] === undefined ? {} : { fromHub: true }),
  };
}

/** Every window shows this as the reason a call failed: a bare status tells no one what to do. */
function failureMessage(details: AnswerDetails, request: TransportRequest, shown: string): string {
  const fromHub = hubAnswerText(details, request.headers?.Authorization !== undefined);
  if (fromHub !== null) return `${fromHub}.`;
  return `${request.method} ${shown} failed with status ${details.status}${serverMessage(details.body)}`;
}

async function call(
  connection: ServerConnection,
  method: string,
  address: string,
  { json, signal, requestClass = 'interactive', uncached = false }: CallOptions = {},
): Promise<unknown> {
  const shown = buildAddress(address);
  const url = uncached ? `${shown}?${Math.floor(Date.now() / 1000)}` : shown;
  const auth = authHeaders(connection);
  let request: TransportRequest =
    json === undefined
      ? { method, url, ...(Object.keys(auth).length > 0 ? { headers: auth } : {}), requestClass }
      : {
          method,
          url,
          headers: { ...auth, 'Content-Type': 'application/json' },
          body: JSON.stringify(json),
          requestClass,
        };
  const redirects: AnswerDetails[] = [];
  for (;;) {
    signal?.throwIfAborted();
    let response;
    try {
      response = await connection.transport.request(request, signal);
    } catch (error) {
      // A cancelled call is no failure of the server: its caller stopped waiting for it.
      if (signal?.aborted) throw signal.reason;
      const reason = reasonOf(error);
      throw new JupyterError(`${method} ${shown} got no answer: ${reason}`, { cause: error });
    }
    const body = parseBody(response.body);
    const { status } = response;
    if (status >= 200 && status <= 299) return body;
    const details = answerDetails(response, body);
    const next = redirects.length < MAX_REDIRECTS ? redirectTarget(request, details) : null;
    if (next === null) {
      const answered = { ...details, redirects };
      throw new JupyterError(failureMessage(answered, request, shown), answered);
    }
    redirects.push({ ...details, body: null });
    request = { ...request, url: next };
  }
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
  return serverPathUrl(serverUrl, 'api/contents', path);
}

/**
 * Reads a folder (its children) or a file (its text); the query keeps every read off caches.
 * Aborting `signal` cancels the read.
 */
export async function getContents({
  connection,
  path = '',
  signal,
  requestClass,
}: {
  connection: ServerConnection;
  path?: string;
  signal?: AbortSignal;
  /** Interactive unless the read is one of many in bulk. */
  requestClass?: RequestClass;
}): Promise<ContentsEntry> {
  const address = contentsAddress(connection.serverUrl, path);
  const answer = await call(connection, 'GET', address, { signal, requestClass, uncached: true });
  return expectEntry(answer, 'Reading', path);
}

export async function putContents({
  connection,
  path,
  model,
}: {
  connection: ServerConnection;
  path: string;
  model: EntryModel;
}): Promise<ContentsEntry> {
  const address = contentsAddress(connection.serverUrl, path);
  const answer = await call(connection, 'PUT', address, { json: model });
  return expectEntry(answer, 'Creating', path);
}

export async function deleteContents({
  connection,
  path,
}: {
  connection: ServerConnection;
  path: string;
}): Promise<void> {
  await call(connection, 'DELETE', contentsAddress(connection.serverUrl, path));
}

/**
 * Succeeds when a Jupyter server answers; the Server Host dialog's connection test. Any other web
 * server that happens to answer at the address fails with the status it gave.
 */
export async function getServerStatus({
  connection,
}: {
  connection: ServerConnection;
}): Promise<void> {
  const url = `${connection.serverUrl}/api/status`;
  const answer = await call(connection, 'GET', url);
  if (!isRecord(answer) || typeof answer.started !== 'string') {
    throw new JupyterError(`GET ${url} gave an answer that is not a Jupyter server status.`, {
      status: 200,
      body: answer,
    });
  }
}

export async function listTerminals({
  connection,
}: {
  connection: ServerConnection;
}): Promise<TerminalRecord[]> {
  const answer = await call(connection, 'GET', `${connection.serverUrl}/api/terminals`);
  if (!Array.isArray(answer)) {
    throw new JupyterError('Listing terminals gave an answer that is not a list.', {
      status: 200,
      body: answer,
    });
  }
  return answer.map((item) => expectTerminal(item, 'Listing terminals'));
}

/**
 * Creates a terminal, named `name` when given (letters, digits and "_" only, as the server's
 * terminal addresses take them; a name in use would replace that terminal, so make it unique).
 */
export async function createTerminal({
  connection,
  name,
}: {
  connection: ServerConnection;
  name?: string;
}): Promise<TerminalRecord> {
  if (name !== undefined && !/^\w{1,64}$/.test(name)) {
    throw new JupyterError(`"${name}" cannot name a terminal.`);
  }
  const address = `${connection.serverUrl}/api/terminals`;
  return expectTerminal(
    await call(connection, 'POST', address, name === undefined ? {} : { json: { name } }),
    'Creating a terminal',
  );
}

export async function deleteTerminal({
  connection,
  terminal_id,
}: {
  connection: ServerConnection;
  terminal_id: string;
}): Promise<void> {
  const address = `${connection.serverUrl}/api/terminals/${encodedSegment(terminal_id)}`;
  await call(connection, 'DELETE', address);
}

/** Where a plain GET returns the bytes of the file at `path`. */
export function fileDownloadUrl(serverUrl: string, path: string): string {
  return buildAddress(serverPathUrl(serverUrl, 'files', path));
}

/** One project fetch: where it reads, what cancels it, and the slots its reads share. */
interface TreeFetch {
  connection: ServerConnection;
  signal: AbortSignal;
  limit: LimitedRun;
  onFileRead?: (file: ContentsEntry) => void;
}

function readEntry(reading: TreeFetch, path: string): Promise<ContentsEntry> {
  const { connection, signal } = reading;
  return reading.limit(() => getContents({ connection, path, signal, requestClass: 'bulk' }));
}

/** Children of a folder by name, as a previous fetch left them. */
type PreviousChildren = ReadonlyMap<string, ContentsEntry>;

function previousChildren(
  content: readonly ContentsEntry[] | string | null | undefined,
): PreviousChildren | undefined {
  if (typeof content === 'string' || !content) return undefined;
  const byName = new Map<string, ContentsEntry>();
  for (const child of content) if (!byName.has(child.name)) byName.set(child.name, child);
  return byName;
}

async function readTree(
  reading: TreeFetch,
  path: string,
  previous: PreviousChildren | undefined,
): Promise<ContentsEntry[] | null> {
  const folder = await readEntry(reading, path);
  if (!Array.isArray(folder.content)) return null;
  return fillChildren(reading, folder.content, previous);
}

async function fillChildren(
  reading: TreeFetch,
  children: ContentsEntry[],
  previous: PreviousChildren | undefined,
): Promise<ContentsEntry[]> {
  const kept = children.filter(
    (child) => child.type === 'directory' || child.mimetype === 'application/json',
  );
  return Promise.all(
    kept.map(async (child): Promise<ContentsEntry> => {
      try {
        return await fillChild(reading, child, previous?.get(child.name));
      } catch (error) {
        const reason = unreadableReason(error);
        if (reason === null) throw error;
        return { ...child, content: child.type === 'directory' ? [] : null, unreadable: reason };
      }
    }),
  );
}

async function fillChild(
  reading: TreeFetch,
  child: ContentsEntry,
  before: ContentsEntry | undefined,
): Promise<ContentsEntry> {
  if (child.type === 'directory') {
    const earlier = before?.type === 'directory' ? previousChildren(before.content) : undefined;
    const content = (await readTree(reading, child.path, earlier)) ?? [];
    return { ...child, content };
  }
  // The listing is the one just made, so the entry is the same as a full read would give.
  if (before !== undefined && before.unreadable === undefined && listedAsRead(child, before)) {
    return { ...child, content: before.content };
  }
  const file = await readEntry(reading, child.path);
  const read = { ...child, content: typeof file.content === 'string' ? file.content : null };
  reading.onFileRead?.(read);
  return read;
}

/**
 * The answers with which a Jupyter server refuses one path and nothing else: a name or text it
 * cannot handle (400), no permission (403), gone since it was listed (404, 410), an address too long
 * (414). Every other failure says nothing about the entry: a refused login (401), a hub standing in
 * for the user's stopped server (a redirect, 405, 424, 503), a proxy or the server itself failing
 * (408, 429, 5xx), or no answer at all.
 */
const ENTRY_REFUSALS: ReadonlySet<number> = new Set([400, 403, 404, 410, 414]);

/**
 * Whether a read failed for its own entry only: its name cannot be sent, or the server refused
 * that one path. Any other failure is the server's or the connection's, and must fail the whole
 * reading rather than pass for an entry that is not there.
 */
export function isEntryRefusal(error: unknown): boolean {
  if (error instanceof UnsendableNameError) return true;
  return (
    error instanceof JupyterError && error.status !== undefined && ENTRY_REFUSALS.has(error.status)
  );
}

/** Why the entry a read was for cannot be read, when that is all the failure says; null otherwise. */
function unreadableReason(error: unknown): string | null {
  if (!isEntryRefusal(error)) return null;
  if (error instanceof UnsendableNameError) return error.message;
  const { status, body } = error as JupyterError;
  return `The server refused to read it (status ${status}${serverMessage(body)}).`;
}

/**
 * Reads of one project reading in flight at once. The host keeps 32 connections per server and
 * limits each request from the moment it is queued: a whole level of a large project sent at once
 * would wait in its queue behind slow answers until the time limit failed the fetch, and would
 * leave no connection for a download or a task's request meanwhile. Fewer reads in flight leave the
 * server idle between answers: the Jupyter server reads files on worker threads, and at 12 a
 * 300-model project took a quarter longer than with every read of a level sent at once.
 */
export const PROJECT_READS_IN_FLIGHT = 28;

/**
 * The folder's children, each folder filled with its own tree and each JSON file with its text;
 * null when `path` is a file. One request per folder and JSON file, a level's requests together
 * (at most PROJECT_READS_IN_FLIGHT at once). A folder or file below `path` that cannot be read
 * by its own fault (see `unreadableReason`) stays in the tree, empty, with the reason in
 * `unreadable`: one such name costs its model, never the project. Any other failure fails the
 * whole fetch, so a caller never sees a tree with parts silently missing.
 *
 * With `previous`, the tree an earlier fetch of the same path gave, folders are still listed every
 * time but a file whose listing shows the same time of change and size as when it was read keeps
 * the text read then (see `listedAsRead` for what that cannot see).
 */
export async function getProjectTree({
  connection,
  path,
  previous,
  onFileRead,
  signal,
}: {
  connection: ServerConnection;
  path: string;
  previous?: readonly ContentsEntry[] | null;
  /** Called with each file as its text arrives, while the other reads are still in flight. */
  onFileRead?: (file: ContentsEntry) => void;
  signal?: AbortSignal;
}): Promise<ContentsEntry[] | null> {
  // The reads still in flight are cancelled once the fetch has failed or its caller aborted it,
  // so an abandoned fetch does not keep the server's connections busy.
  const reads = new AbortController();
  const cancel = () => reads.abort(signal?.reason);
  if (signal?.aborted) cancel();
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    const limit = parallelLimit(PROJECT_READS_IN_FLIGHT, reads.signal);
    const earlier = previous ? previousChildren(previous) : undefined;
    const fetch = { connection, signal: reads.signal, limit, onFileRead };
    return await readTree(fetch, path, earlier);
  } finally {
    reads.abort();
    signal?.removeEventListener('abort', cancel);
  }
}
