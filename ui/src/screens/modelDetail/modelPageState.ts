export type ModelPageState = 'missingProject' | 'emptyProject' | 'detail' | 'nothing';

export interface ModelPageInputs {
  isProjectListLoaded: boolean;
  projectPath: string;
  isContentsLoaded: boolean;
  contentsCount: number;
  hasSelectedModel: boolean;
}

/** What the model page shows; the first rule that holds wins. */
export function modelPageState(inputs: ModelPageInputs): ModelPageState {
  if (inputs.isProjectListLoaded && inputs.projectPath === '') return 'missingProject';
  if (inputs.isContentsLoaded && inputs.contentsCount > 0 && !inputs.hasSelectedModel) {
    return 'emptyProject';
  }
  return inputs.hasSelectedModel ? 'detail' : 'nothing';
}
