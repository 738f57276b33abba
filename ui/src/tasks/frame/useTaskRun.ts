// The frame's side of Run: the terminals of a run, what the main window is told when the toolkit
// reports that the task's output exists, and the window's closing.

import { useCallback, useEffect, useRef, useState } from 'react';
import { reasonOf } from '../../bridge/errors';
import { emitEvent, host } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import {
  CHANGE_SELECTED_MODEL,
  type ChangeSelectedModel,
  REFRESH_CONTENTS,
} from '../../shared/windowEvents';
import { MAIN_LABEL } from '../../shared/windowOpeners';
import { taskFacts, type TaskType } from '../../shared/taskFacts';
import { useServerConnection } from '../../workspace/connectionContext';
import type { AttachedTerminal } from '../../workspace/terminalChannel';
import { RunRefusal } from './outputFolders';
import { appendOutput, readRunOutput } from './runOutput';
import { endedProblem, lostProblem, notStartedProblem, type RunProblem } from './runProblemTexts';
import { runInTerminal, TerminalRunError } from './terminalRun';

/**
 * After Run, the window closes this long after the script was sent when nothing at all came back
 * from the server terminal.
 */
export const FALLBACK_CLOSE_MS = 15_000;
/** Between the success marker and the window's closing. */
export const CLOSE_AFTER_SUCCESS_MS = 500;

/** One script of a Run, typed into a terminal of its own. */
export interface TaskRunTarget {
  /** The terminal text: the script inside its here-document. */
  text: string;
  /** The model the main window selects once this script's toolkit run has made it. */
  select: ChangeSelectedModel;
  /** The folders (contents paths) the script makes; checked before the Run starts. */
  outputFolders?: readonly string[];
}

/** What a page's Run gives the frame: one target per terminal, all started at once. */
export interface TaskRunPlan {
  runs: TaskRunTarget[];
}

export interface TaskRunState {
  /** A Run is under way: its scripts are being typed or watched. */
  running: boolean;
  /** Past the fallback time, the window waits for a run that printed but made nothing yet. */
  waiting: boolean;
  /** Why the last Run could not start; null when it did, or before any. */
  failure: string | null;
  /** The runs of the last Run that went wrong after their scripts were typed. */
  problems: RunProblem[];
  run: (prepare: () => TaskRunPlan | Promise<TaskRunPlan>) => Promise<void>;
}

function closeThisWindow(): void {
  const windows = host().window;
  windows.focus(MAIN_LABEL).catch(logFailure('Bringing the main window to front failed'));
  windows.close(windows.label).catch(logFailure('Closing the task window failed'));
}

/** What the window knows of one terminal of a Run. */
interface Watch {
  /** Its output folder's name, when the Run has more than one terminal. */
  name: string;
  output: string;
  verdict: 'pending' | 'succeeded' | 'failed';
}

function runName(target: TaskRunTarget, count: number): string {
  return count > 1 ? (target.select.path.split('/').pop() ?? '') : '';
}

export function useTaskRun(task: TaskType): TaskRunState {
  const connection = useServerConnection();
  const [running, setRunning] = useState(false);
  const [waiting, setWaiting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [problems, setProblems] = useState<RunProblem[]>([]);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const terminals = useRef<AttachedTerminal[]>([]);

  useEffect(
    () => () => {
      for (const timer of timers.current) clearTimeout(timer);
    },
    [],
  );

  const later = (ms: number, action: () => void) => {
    timers.current.push(setTimeout(action, ms));
  };

  const run = useCallback(
    async (prepare: () => TaskRunPlan | Promise<TaskRunPlan>) => {
      setFailure(null);
      setProblems([]);
      setWaiting(false);
      setRunning(true);
      let plan: TaskRunPlan;
      try {
        plan = await prepare();
      } catch (error) {
        // The page refused to run: a refusal is told here, a rule of its form the page tells itself.
        if (error instanceof RunRefusal) setFailure(error.message);
        else logFailure(`The ${task} run did not start`)(error);
        setRunning(false);
        return;
      }
      const { successMarker } = taskFacts[task];
      const watches: Watch[] = plan.runs.map((target) => ({
        name: runName(target, plan.runs.length),
        output: '',
        verdict: 'pending',
      }));
      let finishing = false;
      let closed = false;
      const anyFailed = () => watches.some((watch) => watch.verdict === 'failed');
      // A Run with a failed terminal keeps its window, so that its problem stays readable.
      const settle = () => {
        if (finishing && !anyFailed()) return;
        if (watches.some((watch) => watch.verdict === 'pending') && !finishing) return;
        setWaiting(false);
        setRunning(false);
        for (const terminal of terminals.current) terminal.close().catch(() => undefined);
        terminals.current = [];
      };
      const fail = (watch: Watch, problem: RunProblem) => {
        if (watch.verdict !== 'pending' || closed) return;
        watch.verdict = 'failed';
        setProblems((shown) => [...shown, problem]);
        settle();
      };
      // The first marker of any terminal ends the window and names the model to select.
      const onSuccess = (watch: Watch, select: ChangeSelectedModel) => {
        if (watch.verdict === 'pending') watch.verdict = 'succeeded';
        emitEvent(REFRESH_CONTENTS).catch(logFailure('Asking for a refresh failed'));
        if (finishing) return;
        finishing = true;
        later(CLOSE_AFTER_SUCCESS_MS, () => {
          const selecting = emitEvent(CHANGE_SELECTED_MODEL, { ...select }).catch(
            logFailure('Asking for the new model failed'),
          );
          if (anyFailed()) {
            settle();
            return;
          }
          closed = true;
          void selecting.finally(closeThisWindow);
        });
      };
      const onOutput = (watch: Watch, frame: string) => {
        watch.output = appendOutput(watch.output, frame);
        if (watch.verdict !== 'pending') return;
        const output = readRunOutput(watch.output);
        if (output.exitStatus !== null) fail(watch, endedProblem(watch.name, output));
      };
      const onLost = (watch: Watch, why: string) =>
        fail(watch, lostProblem(watch.name, why, readRunOutput(watch.output)));

      const started = await Promise.allSettled(
        plan.runs.map(({ text, select }, index) => {
          const watch = watches[index];
          return runInTerminal({
            connection,
            text,
            successMarker,
            onSuccess: () => onSuccess(watch, select),
            onOutput: (frame) => onOutput(watch, frame),
            onLost: (why) => onLost(watch, why),
          });
        }),
      );
      const failures = started.flatMap((result) =>
        result.status === 'rejected' ? [result.reason as unknown] : [],
      );
      const failureText = (error: unknown) =>
        error instanceof TerminalRunError
          ? error.message
          : `The run could not start: ${reasonOf(error)}`;
      if (failures.length === started.length) {
        setFailure(failureText(failures[0]));
        setRunning(false);
        return;
      }
      started.forEach((result, index) => {
        const watch = watches[index];
        if (result.status === 'fulfilled') terminals.current.push(result.value);
        else fail(watch, notStartedProblem(watch.name, failureText(result.reason)));
      });
      // Nothing at all came back from the scripts: the window goes as it always has. A run that
      // printed but made nothing yet is waited for with the window usable again.
      later(FALLBACK_CLOSE_MS, () => {
        if (finishing || closed || anyFailed()) return;
        if (watches.every((watch) => watch.output === '')) {
          closed = true;
          closeThisWindow();
          return;
        }
        setWaiting(true);
      });
    },
    [connection, task],
  );

  return { running, waiting, failure, problems, run };
}
