// The main window's answers to the other windows and to the tray, for as long as the main frame
// is shown.

import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { useHostEvent } from '../../bridge/host';
import { LOGOUT_FROM_TRAY, syncDataEvent, VISUAL_SYNC_DATA } from '../../shared/windowEvents';
import {
  useContentsEvents,
  useCurrentProject,
  useModelSelection,
  useProjectIndex,
} from '../../workspace/contentsPollingHooks';
import { useNotificationClicks } from '../../workspace/taskNotificationHooks';
import type { TaskType } from '../../shared/vocabulary';
import { usePanelOpenState } from './panelOpenState';
import { clearSentPresetData } from './taskPresetRecord';
import { type TaskPresetSender, useTaskPresetSender } from './taskPresetSender';
import { logFailure } from '../../bridge/errors';
import { useLiveVisualization } from './useLiveVisualization';
import { sendSelectedVisualizeData } from './visualizationSender';

function useTaskSync(task: TaskType, sendTaskPreset: TaskPresetSender): void {
  useHostEvent(syncDataEvent(task), () => {
    sendTaskPreset(task)
      .then((sent) => {
        if (sent) clearSentPresetData(task);
      })
      .catch(logFailure(`Answering the ${task} window failed`));
  });
}

/** Opens the finished task's result section with the Train History folded. */
function openResult(task: TaskType | null): void {
  const { setIsModelInfoOpen, setExperimentOpenInfo } = usePanelOpenState.getState();
  setIsModelInfoOpen(false);
  setExperimentOpenInfo(task);
}

export function useEventHub(onLogoutFromTray: () => void): void {
  const sendTaskPreset = useTaskPresetSender();
  useTaskSync('train', sendTaskPreset);
  useTaskSync('retrain', sendTaskPreset);
  useTaskSync('compress', sendTaskPreset);
  useTaskSync('convert', sendTaskPreset);
  useTaskSync('benchmark', sendTaskPreset);
  const currentProject = useCurrentProject();
  useHostEvent(VISUAL_SYNC_DATA, () => {
    sendSelectedVisualizeData(currentProject()).catch(
      logFailure('Answering the visualization window failed'),
    );
  });
  useLiveVisualization(useProjectIndex());
  useContentsEvents(openResult);
  const navigate = useNavigate();
  const selectModel = useModelSelection();
  // The host has brought the window forward; the model page shows the model of the notification.
  const showModel = useCallback(
    (displayPath: string) => {
      selectModel(displayPath);
      openResult(null);
      void navigate('/main/list');
    },
    [navigate, selectModel],
  );
  useNotificationClicks(showModel);
  useHostEvent(LOGOUT_FROM_TRAY, onLogoutFromTray);
}
