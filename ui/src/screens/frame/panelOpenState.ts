// Which parts of the detail view are unfolded. Kept apart from the contents store so that a
// listing refresh never folds a table the user has just opened.

import { create } from 'zustand';
import type { TaskType } from '../../shared/vocabulary';

export interface PanelOpenState {
  /** The Train History table shows all of its rows. */
  isModelInfoOpen: boolean;
  /** The one Experiments section that is expanded, if any. */
  experimentOpenInfo: TaskType | null;
  setIsModelInfoOpen: (isModelInfoOpen: boolean) => void;
  setExperimentOpenInfo: (experimentOpenInfo: TaskType | null) => void;
  resetOpenState: () => void;
}

export const usePanelOpenState = create<PanelOpenState>()((set) => ({
  isModelInfoOpen: false,
  experimentOpenInfo: null,
  setIsModelInfoOpen: (isModelInfoOpen) => set({ isModelInfoOpen }),
  setExperimentOpenInfo: (experimentOpenInfo) => set({ experimentOpenInfo }),
  resetOpenState: () => set({ isModelInfoOpen: false, experimentOpenInfo: null }),
}));
