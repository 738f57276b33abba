import { useCallback } from 'react';
import { emitEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { logFailure } from '../../bridge/errors';
import { dataTransferEvent } from '../../shared/windowEvents';
import type { TaskType } from '../../shared/vocabulary';
import { getExampleCodeData, type PresetInputs } from '../../tasks/taskTable';
import { useServerConnection } from '../../workspace/connectionContext';
import { useContentsStore } from '../../workspace/contentsModel';
import { useCurrentProject } from '../../workspace/contentsPollingHooks';
import { selectedModelIn } from '../../workspace/projectIndex';
import { hasServer } from '../../workspace/connection';
import { useSettingsStore } from '../../workspace/settingsStore';
import { useTaskPresetRecord } from './taskPresetRecord';

export type TaskPresetSender = (task: TaskType) => Promise<boolean>;

/**
 * Sends task presets to their windows, each built from the model selected at the moment it is
 * sent. A preset that cannot be built is not sent, so the window keeps its default form; the
 * reason goes to the console.
 */
export function useTaskPresetSender(): TaskPresetSender {
  const connection = useServerConnection();
  const serverSet = useSettingsStore((state) => hasServer(state.config));
  const currentProject = useCurrentProject();
  return useCallback(
    async (task) => {
      const stored = useContentsStore.getState().selectedPath;
      const selectedModelInfo = selectedModelIn(currentProject(), stored).selection;
      const inputs: PresetInputs = {
        modelInfo: selectedModelInfo.modelInfo,
        convertInfo: selectedModelInfo.convertInfo,
        connection: serverSet ? connection : null,
        convertPresetData: useTaskPresetRecord.getState().convertPresetData,
        selectedCompressInfo: useTaskPresetRecord.getState().selectedCompressInfo,
      };
      let preset;
      try {
        preset = await getExampleCodeData(task, inputs);
      } catch (error) {
        logFailure(`Could not build the ${task} preset`)(error);
        return false;
      }
      // Plain records of texts, numbers and lists, built from parsed JSON files.
      await emitEvent(dataTransferEvent(task), preset as unknown as Json);
      return true;
    },
    [connection, serverSet, currentProject],
  );
}
