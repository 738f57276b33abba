// The main window's side of the visualization window: the record of the selection, sent when the
// window asks for it or when "Visualize" finds it open, and the live updates of the model shown.

import { create } from 'zustand';
import { emitEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { logFailure } from '../../bridge/errors';
import { VISUAL_DATA_TRANSFER, VISUAL_DATA_UPDATE } from '../../shared/windowEvents';
import { openVisualizationWindow, VISUALIZATION_ROUTE } from '../../shared/windowOpeners';
import { useContentsStore } from '../../workspace/contentsModel';
import { type ProjectIndex, selectedModelIn, visualizeDataIn } from '../../workspace/projectIndex';
import type { VisualizeData } from '../../workspace/visualizeData';
import { type ShownModel, shownModel } from './liveVisualization';

interface VisualizedModelState {
  /** What the visualization window shows, as far as the main window knows; null for nothing. */
  shown: ShownModel | null;
  setShown: (shown: ShownModel | null) => void;
}

export const useVisualizedModel = create<VisualizedModelState>()((set) => ({
  shown: null,
  setShown: (shown) => set({ shown }),
}));

// Plain records of numbers and texts, built for these events.
const asJson = (record: VisualizeData) => record as unknown as Json;

/**
 * Sends the record of the model selected in `project` (the tree as it is now) to the visualization
 * window and remembers it.
 */
export function sendSelectedVisualizeData(project: ProjectIndex): Promise<void> {
  const { path, selection } = selectedModelIn(project, useContentsStore.getState().selectedPath);
  const record = visualizeDataIn(project, path);
  useVisualizedModel.getState().setShown(shownModel(path, record, selection));
  const modelName = path?.split('/').at(-1);
  return emitEvent(VISUAL_DATA_TRANSFER, asJson(modelName ? { ...record, modelName } : record));
}

/** A fresh record of the model shown, which keeps the window's tab, sections and choices. */
export function sendVisualizeUpdate(record: VisualizeData): Promise<void> {
  return emitEvent(VISUAL_DATA_UPDATE, asJson(record));
}

/**
 * "Visualize": opens the visualization window, which then asks for its record; or, when it is
 * open, sends it the selected model's record and brings it to front.
 */
export function visualizeSelectedModel(currentProject: () => ProjectIndex): Promise<void> {
  return openVisualizationWindow(VISUALIZATION_ROUTE, () =>
    sendSelectedVisualizeData(currentProject()).catch(
      logFailure('Sending the visualization data failed'),
    ),
  );
}
