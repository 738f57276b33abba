// The main window's picture of the current project: the fetched tree, the selected model's record
// and the polling switch. Each window has its own store; only the main window fills it.

import { create } from 'zustand';
import type { ContentsEntry } from './contentsEntry';
import { findModelFolder, type SelectedModelInfo, selectModel } from './selection';
import { buildVisualizeData, type VisualizeData } from './visualizeData';

export interface ContentsState {
  /** The project tree, or null before the first fetch. */
  contents: ContentsEntry[] | null;
  isInterval: boolean;
  /**
   * Another window follows a model whose results are still growing (the visualization window's
   * live curves): the contents are polled at the live rate whatever the main window's focus.
   */
  isLiveFollowing: boolean;
  /** The empty record when nothing is selected. */
  selectedModelInfo: SelectedModelInfo;
  /**
   * The display path of the selected model folder; set even when its results cannot be read (no
   * `modelInfo` then), so that such a model stays selected and is not taken for an empty project.
   */
  selectedPath: string | null;
  /** Runs once after the next contents update. */
  refreshCb: (() => void) | null;
  /** Refreshes the user asked for and is waiting on; background ones never count. */
  userRefreshes: number;
  setContents: (contents: ContentsEntry[]) => void;
  setSelectedModelInfo: (displayPath: string) => void;
  resetSelectedModelInfo: () => void;
  setIsInterval: (isInterval: boolean) => void;
  setIsLiveFollowing: (isLiveFollowing: boolean) => void;
  setRefreshCallback: (action: (() => void) | null) => void;
  changeUserRefreshes: (change: 1 | -1) => void;
}

export const useContentsStore = create<ContentsState>()((set, get) => ({
  contents: null,
  isInterval: false,
  isLiveFollowing: false,
  selectedModelInfo: {},
  selectedPath: null,
  refreshCb: null,
  userRefreshes: 0,
  setContents: (contents) => {
    set({ contents });
    const action = get().refreshCb;
    if (action) {
      // Cleared first, so an action that stores a new one is not undone.
      set({ refreshCb: null });
      action();
    }
  },
  setSelectedModelInfo: (displayPath) => {
    const { contents } = get();
    if (contents === null) return;
    set({
      selectedModelInfo: selectModel(contents, displayPath),
      selectedPath: findModelFolder(contents, displayPath) ? displayPath : null,
    });
  },
  resetSelectedModelInfo: () => set({ selectedModelInfo: {}, selectedPath: null }),
  setIsInterval: (isInterval) => set({ isInterval }),
  setIsLiveFollowing: (isLiveFollowing) => set({ isLiveFollowing }),
  setRefreshCallback: (action) => set({ refreshCb: action }),
  changeUserRefreshes: (change) =>
    set((state) => ({ userRefreshes: state.userRefreshes + change })),
}));

/** The visualization record of the current selection, for the visualization window. */
export function getVisualizeData(): VisualizeData {
  const { contents, selectedModelInfo } = useContentsStore.getState();
  return buildVisualizeData(contents, selectedModelInfo);
}
