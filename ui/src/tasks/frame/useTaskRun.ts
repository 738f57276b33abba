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
import { runInTerminal, TerminalRunError } from './terminalRun';

/** After Run, the window closes at the latest this long after the script was sent. */
export const FALLBACK_CLOSE_MS = 15_000;
/** Between the success marker and the window's closing. */
export const CLOSE_AFTER_SUCCESS_MS = 500;

/** One script of a Run, typed into a terminal of its own. */
export interface TaskRunTarget {
  /** The terminal text: the script inside its here-document. */
  text: string;
  /** The model the main window selects once this script's toolkit run has made it. */
  select: ChangeSelectedModel;
}

/** What a page's Run gives the frame: one target per terminal, all started at once. */
export interface TaskRunPlan {
  runs: TaskRunTarget[];
}

export interface TaskRunState {
  running: boolean;
  /** Why the last Run could not start; null when it did, or before any. */
  failure: string | null;
  run: (prepare: () => TaskRunPlan | Promise<TaskRunPlan>) => Promise<void>;
}

function closeThisWindow(): void {
  const windows = host().window;
  windows.focus(MAIN_LABEL).catch(logFailure('Bringing the main window to front failed'));
  windows.close(windows.label).catch(logFailure('Closing the task window failed'));
}

export function useTaskRun(task: TaskType): TaskRunState {
  const connection = useServerConnection();
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);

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
      setRunning(true);
      let plan: TaskRunPlan;
      try {
        plan = await prepare();
      } catch (error) {
        // The page refused to run (a rule of its form); it has said why itself.
        logFailure(`The ${task} run did not start`)(error);
        setRunning(false);
        return;
      }
      const { successMarker } = taskFacts[task];
      // The first marker of any terminal ends the window and names the model to select.
      let finishing = false;
      const onSuccess = (select: ChangeSelectedModel) => {
        emitEvent(REFRESH_CONTENTS).catch(logFailure('Asking for a refresh failed'));
        if (finishing) return;
        finishing = true;
        later(CLOSE_AFTER_SUCCESS_MS, () => {
          emitEvent(CHANGE_SELECTED_MODEL, { ...select })
            .catch(logFailure('Asking for the new model failed'))
            .finally(closeThisWindow);
        });
      };
      const started = await Promise.allSettled(
        plan.runs.map(({ text, select }) =>
          runInTerminal({ connection, text, successMarker, onSuccess: () => onSuccess(select) }),
        ),
      );
      const failures = started.flatMap((result) =>
        result.status === 'rejected' ? [result.reason as unknown] : [],
      );
      if (failures.length === started.length) {
        const first = failures[0];
        setFailure(
          first instanceof TerminalRunError
            ? first.message
            : `The run could not start: ${reasonOf(first)}`,
        );
        setRunning(false);
        return;
      }
      for (const error of failures) logFailure(`One ${task} run did not start`)(error);
      // The scripts run on the server now; the window goes even if no marker ever comes.
      later(FALLBACK_CLOSE_MS, closeThisWindow);
    },
    [connection, task],
  );

  return { running, failure, run };
}
