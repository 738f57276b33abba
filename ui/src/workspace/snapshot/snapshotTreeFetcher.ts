// The project tree read on the server in one go: the snapshot program runs in a terminal of the
// window's own (never one a task window shows), and its result stands in for the thousands of
// contents requests a large project takes. The program starts once in place of the terminal's shell
// and stays for the window's polls, each one line typed, for as long as it is sure to be there (see
// snapshotTerminalUse.ts); a poll asks only for what changed since the tree the window holds, and
// the result comes compressed. Whatever goes wrong (no terminals, no python3, a refusal, a result that does not
// check out), that server is read over REST as before, one console line says why, and the snapshot
// is tried again after a while.

import { reasonOf } from '../../bridge/errors';
import type { ServerConnection } from '../connection';
import type { ContentsEntry } from '../contentsEntry';
import { restTreeFetcher, type TreeFetcher, type TreeRequest } from '../contentsPolling';
import { MarkedLineWatch } from '../terminalOutput';
import { openTerminalSession, stdoutOf, type TerminalSession } from '../terminalSession';
import {
  type HeldSnapshot,
  installLines,
  isSnapshotProjectPath,
  markerOf,
  requestLine,
  type SnapshotRequest,
  startLine,
} from './snapshotCommand';
import {
  CAN_INFLATE,
  inflatedResult,
  MAX_RESULT_CHARS,
  parseSnapshotResult,
  readRunOutput,
  type RunOutput,
  type SnapshotResult,
  SnapshotInvalid,
  sentTextsHeld,
  withHeldTexts,
} from './snapshotResult';
import { nextSnapshotStep, type SnapshotStep } from './snapshotTerminalUse';

/** After a fallback, how long the server is read over REST before the snapshot is tried again. */
export const SNAPSHOT_RETRY_MS = 5 * 60_000;
/** A run (or an install) that has not answered by then is given up; the program stops at 20 s. */
export const SNAPSHOT_RUN_LIMIT_MS = 30_000;
const OPEN_LIMIT_MS = 15_000;
/**
 * The snapshot terminals' names start so: the user (and a test) can tell them from the terminals
 * of task windows in the server's list.
 */
export const SNAPSHOT_TERMINAL_PREFIX = 'halyard_snapshot_';
/**
 * The snapshot shell logs itself out after this long at its prompt, should the program never start;
 * the program, once started, ends after as long without a request.
 */
export const SNAPSHOT_IDLE_S = 120;

export interface SnapshotFetcherOptions {
  /** The way read when the snapshot cannot be. */
  fallback?: TreeFetcher;
  retryMs?: number;
  runLimitMs?: number;
  /** Seconds the terminal waits for input before it ends (see `SNAPSHOT_IDLE_S`). */
  idleSeconds?: number;
  /** Where the line that says why a server is read over REST goes. */
  log?: (line: string) => void;
}

export interface SnapshotTreeFetcher {
  fetchTree: TreeFetcher;
  /** Ends the terminal; a later fetch opens a new one. */
  dispose: () => void;
}

class Fallback extends Error {
  override name = 'Fallback';
}

interface Held extends HeldSnapshot {
  tree: ContentsEntry[];
}

function nonce(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** One terminal and the output of the run in flight. */
class SnapshotShell {
  /** The program runs in place of the shell and reads the next request from its input. */
  serving = false;
  private chunks: string[] = [];
  private length = 0;
  private markedLines = new MarkedLineWatch([]);
  private waiter: { nonce: string; done: (output: RunOutput | Error) => void } | null = null;
  readonly session: TerminalSession;
  ended = false;
  /** When a line was last typed: the terminal's idle time runs from then at the earliest. */
  typedAt = performance.now();

  constructor(
    readonly connection: ServerConnection,
    idleSeconds: number,
    private readonly onEnd: () => void,
  ) {
    this.session = openTerminalSession(connection, {
      label: 'snapshot',
      terminalName: `${SNAPSHOT_TERMINAL_PREFIX}${nonce()}`,
      idleLogoutSeconds: idleSeconds,
      openLimitMs: OPEN_LIMIT_MS,
      onFrame: (frame) => this.hear(stdoutOf(frame)),
      onClose: (code) => this.end(new Fallback(`the snapshot terminal closed (${code})`)),
    });
  }

  private hear(text: string) {
    if (this.waiter === null || text === '') return;
    this.chunks.push(text);
    this.length += text.length;
    if (this.length > MAX_RESULT_CHARS * 1.1) {
      this.waiter.done(new Fallback('the result is too large'));
      return;
    }
    // A large result comes in thousands of frames: the output is joined and read only when the
    // line of a marker of this run has ended, the marker and its line cut between frames or not.
    if (!this.markedLines.hear(text)) return;
    const output = this.chunks.join('');
    this.chunks = [output];
    const read = readRunOutput(output, this.waiter.nonce);
    if (read !== undefined) this.waiter.done(read);
  }

  private clear(nonce = '') {
    this.chunks = [];
    this.length = 0;
    this.markedLines = new MarkedLineWatch(nonce === '' ? [] : [markerOf(nonce, '')]);
  }

  end(reason: Error) {
    if (this.ended) return;
    this.ended = true;
    this.waiter?.done(reason);
    this.session.dispose();
    this.onEnd();
  }

  /** Types `text` and waits for the run marked `word` to complete. */
  async run(text: string, word: string, limitMs: number, signal?: AbortSignal): Promise<RunOutput> {
    try {
      await this.session.ready;
    } catch (error) {
      this.end(error instanceof Error ? error : new Error(reasonOf(error)));
      throw error;
    }
    this.clear(word);
    let timer: ReturnType<typeof setTimeout> | undefined;
    let onAbort = () => {};
    try {
      return await new Promise<RunOutput>((resolve, reject) => {
        const done = (outcome: RunOutput | Error) => {
          this.waiter = null;
          if (outcome instanceof Error) reject(outcome);
          else resolve(outcome);
        };
        this.waiter = { nonce: word, done };
        timer = setTimeout(() => {
          // The program may still be printing into this terminal; a new one starts clean.
          this.end(new Fallback(`no answer within ${limitMs / 1000} s`));
        }, limitMs);
        onAbort = () => this.end(signal?.reason instanceof Error ? signal.reason : new Error());
        signal?.addEventListener('abort', onAbort, { once: true });
        this.typedAt = performance.now();
        this.session.type(text).catch((error: unknown) => this.end(new Fallback(reasonOf(error))));
      });
    } finally {
      clearTimeout(timer);
      signal?.removeEventListener('abort', onAbort);
      this.clear();
    }
  }
}

export function createSnapshotTreeFetcher(
  options: SnapshotFetcherOptions = {},
): SnapshotTreeFetcher {
  const fallback = options.fallback ?? restTreeFetcher;
  const retryMs = options.retryMs ?? SNAPSHOT_RETRY_MS;
  const runLimitMs = options.runLimitMs ?? SNAPSHOT_RUN_LIMIT_MS;
  const idleSeconds = options.idleSeconds ?? SNAPSHOT_IDLE_S;
  const log = options.log ?? ((line: string) => console.warn(line));
  const restUntil = new Map<string, number>();
  const held = new Map<string, Held>();
  let shell: SnapshotShell | null = null;
  // One run at a time: the terminal has one prompt.
  let queue: Promise<unknown> = Promise.resolve();

  const shellFor = (connection: ServerConnection): [SnapshotShell, SnapshotStep] => {
    const held = shell !== null && !shell.ended && shell.connection === connection ? shell : null;
    const step = nextSnapshotStep(held, performance.now(), idleSeconds * 1000, runLimitMs);
    if (held !== null && step !== 'fresh') return [held, step];
    // Deleting the terminal ends a program that is about to end anyway.
    shell?.end(new Fallback(held === null ? 'the server changed' : 'its idle time runs out'));
    const opened: SnapshotShell = new SnapshotShell(connection, idleSeconds, () => {
      if (shell === opened) shell = null;
    });
    shell = opened;
    return [opened, 'start'];
  };

  const runOnce = async (
    request: TreeRequest,
    since: Held | undefined,
  ): Promise<SnapshotResult> => {
    const { connection, projectPath, signal } = request;
    const [current, step] = shellFor(connection);
    const ask = (): SnapshotRequest => ({
      projectPath,
      nonce: nonce(),
      held: since,
      deflate: CAN_INFLATE,
      idleSeconds,
    });
    let asked = ask();
    const line = step === 'request' ? requestLine(asked) : startLine(asked);
    let output = await current.run(line, asked.nonce, runLimitMs, signal);
    if (output.kind === 'marker' && output.word === 'ABSENT') {
      const installWord = nonce();
      const installed = await current.run(
        installLines(installWord),
        installWord,
        runLimitMs,
        signal,
      );
      if (installed.kind !== 'marker' || installed.word !== 'INSTALLED') {
        throw new Fallback('the snapshot program could not be installed');
      }
      asked = ask();
      output = await current.run(startLine(asked), asked.nonce, runLimitMs, signal);
    }
    switch (output.kind) {
      case 'result':
        current.serving = true;
        return parseSnapshotResult(
          asked.deflate ? await inflatedResult(output.text) : output.text,
          projectPath,
        );
      case 'broken':
        throw new Fallback(output.reason);
      case 'marker':
        throw new Fallback(
          output.word === 'NOPYTHON'
            ? "the terminal's PATH has no python3"
            : `the snapshot program ${output.word === 'ABSENT' ? 'is missing' : 'failed'}`,
        );
    }
  };

  const snapshotTree = async (request: TreeRequest, scope: string): Promise<ContentsEntry[]> => {
    const since = request.previous === undefined ? undefined : held.get(scope);
    const result = await runOnce(request, since);
    if (result.kind === 'refused')
      throw new Fallback(`the snapshot program refused: ${result.reason}`);
    if (result.kind === 'unchanged') {
      if (since === undefined || since.digest !== result.digest) {
        throw new SnapshotInvalid('an unchanged result for a tree not held');
      }
      held.set(scope, { ...since, now: result.now });
      return since.tree;
    }
    let tree: ContentsEntry[];
    try {
      tree = since === undefined ? result.tree : withHeldTexts(result.tree, since.tree);
    } catch (error) {
      if (!(error instanceof SnapshotInvalid)) throw error;
      // What the window holds does not match; one whole reading sets that right.
      return snapshotTree({ ...request, previous: undefined }, scope);
    }
    if (
      since !== undefined &&
      result.digest === since.digest &&
      sentTextsHeld(result.tree, since.tree)
    ) {
      // Files written just before the last result are sent again in case they changed unseen;
      // when they did not, the window keeps the very tree it holds.
      held.set(scope, { ...since, now: result.now });
      return since.tree;
    }
    forEachSentFile(result.tree, (file) => request.onFileRead?.(file));
    held.set(scope, { now: result.now, digest: result.digest, tree });
    return tree;
  };

  const fetchTree: TreeFetcher = async (request) => {
    const { connection, projectPath, signal } = request;
    const scope = JSON.stringify([connection.serverUrl, projectPath]);
    if (
      !isSnapshotProjectPath(projectPath) ||
      (restUntil.get(connection.serverUrl) ?? 0) > Date.now()
    ) {
      held.delete(scope);
      return fallback(request);
    }
    const turn = queue.then(() => {
      signal?.throwIfAborted();
      return snapshotTree(request, scope);
    });
    queue = turn.catch(() => undefined);
    try {
      return await turn;
    } catch (error) {
      if (signal?.aborted) throw signal.reason;
      held.delete(scope);
      restUntil.set(connection.serverUrl, Date.now() + retryMs);
      log(`Reading the project "${projectPath}" over REST: ${reasonOf(error)}`);
      return fallback(request);
    }
  };

  return {
    fetchTree,
    dispose: () => shell?.end(new Fallback('the window ended the snapshot terminal')),
  };
}

/** Calls `visit` with every file whose text the program sent. */
function forEachSentFile(tree: readonly ContentsEntry[], visit: (file: ContentsEntry) => void) {
  for (const entry of tree) {
    if (Array.isArray(entry.content)) forEachSentFile(entry.content, visit);
    else if (typeof entry.content === 'string') visit(entry);
  }
}
