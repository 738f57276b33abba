// Live curves: while the visualization window shows a model whose training or compression still
// runs, every contents update that changes that model's record is sent to the window. The window
// follows the model it was shown, not the main window's selection, which reaches it only through
// "Visualize".

import { type ProjectIndex, selectionIn, visualizeDataIn } from '../../workspace/projectIndex';
import { findModelFolder, type SelectedModelInfo } from '../../workspace/selection';
import type { VisualizeData } from '../../workspace/visualizeData';

/** What the main window last sent to the visualization window. */
export interface ShownModel {
  /** The display path of the model shown. */
  path: string;
  /** The record sent, as JSON text, to tell a changed record from the same one. */
  sent: string;
  /** Its training or compression was still running then. */
  running: boolean;
}

const IN_PROGRESS = 'in_progress';

/** The model's own run, or a compression of the same source beside it, is still going. */
export function isRunning(selection: SelectedModelInfo): boolean {
  return (
    selection.modelInfo?.status === IN_PROGRESS ||
    (selection.compressInfo ?? []).some((record) => record.status === IN_PROGRESS)
  );
}

/** The memory of a record sent for the model at `path`; null when no model was selected. */
export function shownModel(
  path: string | null,
  record: VisualizeData,
  selection: SelectedModelInfo,
): ShownModel | null {
  return path === null
    ? null
    : { path, sent: JSON.stringify(record), running: isRunning(selection) };
}

export interface LiveUpdate {
  /** The record to send; null when nothing changed or the model is not followed. */
  update: VisualizeData | null;
  /** What is shown afterwards; null once the model is gone from the project. */
  shown: ShownModel | null;
}

/**
 * What a new listing means for the window: the shown model's fresh record when it was running at
 * the last send or is running now, and that record differs from the one sent. The last update,
 * the one that reports the end of the run, is therefore sent too; then following stops.
 */
export function planLiveUpdate(shown: ShownModel, index: ProjectIndex): LiveUpdate {
  // Folders of the same names in another project are not the model shown.
  const { tree, reading } = index;
  if (
    tree === null ||
    findModelFolder(tree, shown.path, reading)?.modelFolder.path !== shown.path
  ) {
    return { update: null, shown: null };
  }
  const selection = selectionIn(index, shown.path);
  const running = isRunning(selection);
  if (!shown.running && !running) return { update: null, shown };
  const record = visualizeDataIn(index, shown.path);
  const sent = JSON.stringify(record);
  if (sent === shown.sent) return { update: null, shown: { ...shown, running } };
  return { update: record, shown: { path: shown.path, sent, running } };
}
