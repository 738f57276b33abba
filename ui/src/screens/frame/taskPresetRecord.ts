// What the main window keeps for the next task preset it sends: the device chosen in the benchmark
// device dialog (for the conversion it opens) and the compression result chosen for retraining.
// Each is sent once: answering that task's window clears it.

import { create } from 'zustand';
import type { TaskType } from '../../shared/vocabulary';
import type { PresetInputs } from '../../tasks/taskTable';

export interface TaskPresetRecord {
  convertPresetData: PresetInputs['convertPresetData'];
  selectedCompressInfo: PresetInputs['selectedCompressInfo'];
  setConvertPresetData: (data: PresetInputs['convertPresetData']) => void;
  setSelectedCompressInfo: (record: PresetInputs['selectedCompressInfo']) => void;
}

export const useTaskPresetRecord = create<TaskPresetRecord>()((set) => ({
  convertPresetData: null,
  selectedCompressInfo: null,
  setConvertPresetData: (convertPresetData) => set({ convertPresetData }),
  setSelectedCompressInfo: (selectedCompressInfo) => set({ selectedCompressInfo }),
}));

/** What serving a task window its preset uses up of the record: each value is sent once. */
export function clearSentPresetData(task: TaskType): void {
  const { setConvertPresetData, setSelectedCompressInfo } = useTaskPresetRecord.getState();
  if (task === 'convert') setConvertPresetData(null);
  if (task === 'retrain') setSelectedCompressInfo(null);
}
