// The main window's own state about the current project: which model the user selected, the
// polling switches, and what the project fetches remember between them. The project tree itself is
// server data and lives in the query cache only (see projectIndex.ts). Each window has its own
// store; only the main window fills it.

import { create } from 'zustand';
import { initialTreeFetchState, type TreeFetchState } from './contentsPolling';

export interface ContentsState {
  isInterval: boolean;
  /**
   * Another window follows a model whose results are still growing (the visualization window's
   * live curves): the contents are polled at the live rate whatever the main window's focus.
   */
  isLiveFollowing: boolean;
  /**
   * The display path of the model folder the user (or a task window) selected; it counts only
   * while the tree holds that folder (see `modelPathIn`).
   */
  selectedPath: string | null;
  /** Refreshes the user asked for and is waiting on; background ones never count. */
  userRefreshes: number;
  treeFetch: TreeFetchState;
  setSelectedPath: (displayPath: string | null) => void;
  setIsInterval: (isInterval: boolean) => void;
  setIsLiveFollowing: (isLiveFollowing: boolean) => void;
  changeUserRefreshes: (change: 1 | -1) => void;
  updateTreeFetch: (update: (state: TreeFetchState) => TreeFetchState) => void;
}

export const useContentsStore = create<ContentsState>()((set) => ({
  isInterval: false,
  isLiveFollowing: false,
  selectedPath: null,
  userRefreshes: 0,
  treeFetch: initialTreeFetchState(),
  setSelectedPath: (selectedPath) => set({ selectedPath }),
  setIsInterval: (isInterval) => set({ isInterval }),
  setIsLiveFollowing: (isLiveFollowing) => set({ isLiveFollowing }),
  changeUserRefreshes: (change) =>
    set((state) => ({ userRefreshes: state.userRefreshes + change })),
  updateTreeFetch: (update) => set((state) => ({ treeFetch: update(state.treeFetch) })),
}));
