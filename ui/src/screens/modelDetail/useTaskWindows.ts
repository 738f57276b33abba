// How the detail view starts tasks: the task windows it opens, with or without the start rules.

import { useCallback } from 'react';
import { emitEvent } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import type { TaskType } from '../../shared/vocabulary';
import { windowFocusEvent } from '../../shared/windowEvents';
import { openTaskWindow, taskRoute } from '../../shared/windowOpeners';
import { showWarningToast } from '../../shared/widgets/WarningToast';
import { startRule } from '../../tasks/frame/startRules';
import type { ConvertPresetData } from '../../tasks/convert/preset';
import { useContentsStore } from '../../workspace/contentsModel';
import { useCurrentProject } from '../../workspace/contentsPollingHooks';
import { selectedModelIn } from '../../workspace/projectIndex';
import { clearSentPresetData, useTaskPresetRecord } from '../frame/taskPresetRecord';
import { useTaskPresetSender } from '../frame/taskPresetSender';

/** What a start from the new-task menu led to. */
export type MenuStart = 'opened' | 'chooseDevice' | 'refused';

export interface TaskWindows {
  /** Opens task T's window, or sends the open one a fresh preset and brings it to front. */
  openTask: (task: TaskType) => void;
  /** The new-task menu's start: the start rules first; a refusal shows its toast. */
  startFromMenu: (task: TaskType) => MenuStart;
  /** The benchmark device dialog's choice: a conversion for that device, by the same rules. */
  convertForDevice: (device: ConvertPresetData) => void;
}

export function useTaskWindows(): TaskWindows {
  const sendTaskPreset = useTaskPresetSender();
  const currentProject = useCurrentProject();
  // Read when the user starts a task, from the tree as it is then.
  const selection = useCallback(
    () => selectedModelIn(currentProject(), useContentsStore.getState().selectedPath).selection,
    [currentProject],
  );

  const openTask = useCallback(
    (task: TaskType) => {
      // An open window asks for nothing: it is sent its preset, then told it was brought back.
      const updateOpenWindow = async () => {
        if (!(await sendTaskPreset(task))) return;
        clearSentPresetData(task);
        await emitEvent(windowFocusEvent(task));
      };
      openTaskWindow(task, taskRoute(task), updateOpenWindow).catch(
        logFailure(`Opening the ${task} window failed`),
      );
    },
    [sendTaskPreset],
  );

  const startFromMenu = useCallback(
    (task: TaskType): MenuStart => {
      const decision = startRule(task, selection());
      if (decision.action === 'refuse') {
        showWarningToast(decision.message);
        return 'refused';
      }
      if (decision.action === 'chooseDevice') return 'chooseDevice';
      openTask(task);
      return 'opened';
    },
    [openTask, selection],
  );

  const convertForDevice = useCallback(
    (device: ConvertPresetData) => {
      // Checked before the device is stored, so that a refused start leaves no device behind
      // for a later conversion.
      const decision = startRule('convert', selection());
      if (decision.action === 'refuse') {
        showWarningToast(decision.message);
        return;
      }
      useTaskPresetRecord.getState().setConvertPresetData(device);
      openTask('convert');
    },
    [openTask, selection],
  );

  return { openTask, startFromMenu, convertForDevice };
}
