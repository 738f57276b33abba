export type ModelPageState =
  'missingServer' | 'missingProject' | 'unreadableModel' | 'emptyProject' | 'detail' | 'nothing';

export interface ModelPageInputs {
  /** The settings are loaded and name no server. */
  isServerMissing: boolean;
  isProjectListLoaded: boolean;
  projectPath: string;
  isContentsLoaded: boolean;
  contentsCount: number;
  /** A model folder is selected, readable or not. */
  hasSelectedPath: boolean;
  /** The selected model's results were read. */
  hasSelectedModel: boolean;
}

/** What the model page shows; the first rule that holds wins. */
export function modelPageState(inputs: ModelPageInputs): ModelPageState {
  if (inputs.isServerMissing) return 'missingServer';
  if (inputs.isProjectListLoaded && inputs.projectPath === '') return 'missingProject';
  if (inputs.hasSelectedPath && !inputs.hasSelectedModel) return 'unreadableModel';
  if (inputs.isContentsLoaded && inputs.contentsCount > 0 && !inputs.hasSelectedModel) {
    return 'emptyProject';
  }
  return inputs.hasSelectedModel ? 'detail' : 'nothing';
}
