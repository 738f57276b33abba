// What a task terminal's output says about its run. The script's own output holds the success
// marker only when the toolkit got as far as making its output; a run that fails before that
// is told by the line the shell prints once the script's process has ended (`RUN_END_COMMAND`,
// typed right after the script), which carries its exit status.

/** The tag of the line that reports the end of the script's process. */
const END_TAG = 'halyard-run-ended:';

/**
 * Typed after the script; the shell runs it once the script's process has ended. Its echo shows
 * `$?` where its output shows the number, so only the output matches `END_LINE`.
 */
export const RUN_END_COMMAND = `echo "${END_TAG}$?"\n`;

const END_LINE = new RegExp(`${END_TAG}(\\d+)`);

/** The output kept per terminal; a run that fails early prints far less than this. */
export const OUTPUT_LIMIT = 64 * 1024;

/** How many of its last lines a failed run shows. */
export const SHOWN_LINES = 8;

// Colour, cursor and mode switches (CSI, OSC and two-byte escapes) that shells and Python print.
// eslint-disable-next-line no-control-regex
const ESCAPES = /\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_]/g;

// The echo of the here-document's last line: the shell's continuation prompt, then "EOF".
const HEREDOC_END = /^(?:> ?)*EOF\s*$/;

export interface RunOutput {
  /** The exit status of the script's process, once the shell has reported it. */
  exitStatus: number | null;
  /** The script printed something of its own (beyond the shell's echo of what was typed). */
  heard: boolean;
  /** The last lines the script printed, without escapes, the echo or the end report. */
  lastLines: string[];
}

/** Adds `frame` to the output kept so far, dropping the oldest text beyond `OUTPUT_LIMIT`. */
export function appendOutput(kept: string, frame: string): string {
  const joined = kept + frame;
  return joined.length > OUTPUT_LIMIT ? joined.slice(joined.length - OUTPUT_LIMIT) : joined;
}

/**
 * Reads the raw output a task terminal sent after its script was typed. Only what follows the
 * echo of the here-document counts as the script's: the echo itself holds the script text, and
 * with it the account password, which must never be shown.
 */
export function readRunOutput(raw: string): RunOutput {
  const lines = raw.replace(ESCAPES, '').split(/\r\n|\r|\n/);
  const heredocEnd = lines.findIndex((line) => HEREDOC_END.test(line));
  // Only a whole line reports the end: the rest of a status cut between frames is still to come.
  const endAt = lines.slice(0, -1).findIndex((line) => END_LINE.test(line));
  const end = endAt < 0 ? null : END_LINE.exec(lines[endAt] ?? '');
  // What the shell shows after the end report (its prompt) is not the script's.
  const printed =
    heredocEnd < 0
      ? []
      : lines
          .slice(heredocEnd + 1, endAt < 0 ? undefined : endAt)
          .filter((line) => line.trim() !== '' && !line.includes(END_TAG))
          .map((line) => line.trimEnd());
  return {
    exitStatus: end === null ? null : Number(end[1]),
    heard: printed.length > 0,
    lastLines: printed.slice(-SHOWN_LINES),
  };
}
