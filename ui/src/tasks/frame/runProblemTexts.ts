// What the task window says when a run went wrong after its script was typed: the script ended
// before it made its output, or the terminal's connection went before the run's end was seen.

import type { RunOutput } from './runOutput';

/** One run that went wrong, as the window shows it. */
export interface RunProblem {
  /** The run's output folder name; empty when the Run had a single terminal. */
  run: string;
  text: string;
  /** The last lines the run printed; may be empty. */
  lines: string[];
}

/** The script's process ended (`exitStatus` reported) without the task's success marker. */
export function endedProblem(run: string, output: RunOutput): RunProblem {
  return {
    run,
    text: `The run ended with exit status ${output.exitStatus ?? '?'} before it made its output. ${
      output.lastLines.length > 0 ? 'Its last lines:' : 'It printed nothing.'
    }`,
    lines: output.lastLines,
  };
}

/** The terminal's connection went (`why`) before the run's end or success was seen. */
export function lostProblem(run: string, why: string, output: RunOutput): RunProblem {
  return output.heard
    ? {
        run,
        text: `The window lost sight of the run: ${why} while it was going on. It may still be running on the server; its result will show in the main window. Its last lines:`,
        lines: output.lastLines,
      }
    : {
        run,
        text: `The run may not have started: ${why} before anything came back from it.`,
        lines: [],
      };
}

/** The run's terminal could not be made or typed into; `message` says why. */
export function notStartedProblem(run: string, message: string): RunProblem {
  return { run, text: message, lines: [] };
}

/** Told while the window waits past its fallback time for a run that printed but made nothing yet. */
export const STILL_WAITING_TEXT =
  'The run is going on on the server but has not made its output yet. This window closes when it has; Cancel closes it now and the run goes on.';
