// Whether the next run goes to the snapshot terminal the window holds. Its shell logs itself out,
// and the program ends, once the idle time has passed without input, and that time runs at the
// earliest from when the app typed its last line. A line typed as it runs out is lost with the
// terminal, and the poll would be read over REST (and the servers after it for a while), so the app
// types into a terminal only while more than a run's time limit of its idle time is left: a line
// slower than that to arrive fails its run anyway. Otherwise it starts the program afresh.

/** What the window knows of its snapshot terminal. */
export interface SnapshotTerminalUse {
  /** The program runs and reads requests; otherwise the shell waits at its prompt. */
  serving: boolean;
  /** When the app last typed into it, or opened it, in milliseconds of a clock that never steps. */
  typedAt: number;
}

export type SnapshotStep =
  /** Type a request line to the running program. */
  | 'request'
  /** Type the start line at the shell's prompt. */
  | 'start'
  /** End the terminal held, if any, and start the program in a new one. */
  | 'fresh';

export function nextSnapshotStep(
  terminal: SnapshotTerminalUse | null,
  now: number,
  idleMs: number,
  runLimitMs: number,
): SnapshotStep {
  if (terminal === null || now - terminal.typedAt >= idleMs - runLimitMs) return 'fresh';
  return terminal.serving ? 'request' : 'start';
}
