import Box from '@mui/material/Box';
import { hasServer } from '../../workspace/connection';
import { unreadableReasonIn } from '../../workspace/projectIndex';
import {
  useProjectContentsFlags,
  useProjectIndex,
  useProjectListState,
  useSelectedModel,
} from '../../workspace/contentsPollingHooks';
import { useSettingsStore } from '../../workspace/settingsStore';
import { EmptyProjectState } from './EmptyProjectState';
import { MissingProjectState } from './MissingProjectState';
import { MissingServerState } from './MissingServerState';
import { ModelDetail } from './ModelDetail';
import { modelPageState } from './modelPageState';
import { UnreadableModelState } from './UnreadableModelState';

/** The page area of "/main/list". */
export function ModelPage() {
  const { isFirstLoaded: isProjectListLoaded } = useProjectListState();
  const { isFirstLoaded: isContentsLoaded } = useProjectContentsFlags();
  const isServerMissing = useSettingsStore(
    (state) => state.initialized && !hasServer(state.config),
  );
  const projectPath = useSettingsStore((state) => state.config?.projectPath) ?? '';
  const index = useProjectIndex();
  const contentsCount = index.tree?.length ?? 0;
  const { path: selectedPath, selection } = useSelectedModel();
  const hasSelectedModel = selection.modelInfo !== undefined;
  const state = modelPageState({
    isServerMissing,
    isProjectListLoaded,
    projectPath,
    isContentsLoaded,
    contentsCount,
    hasSelectedPath: selectedPath !== null,
    hasSelectedModel,
  });
  return (
    <Box data-testid="model-list" sx={{ height: '100%' }}>
      {state === 'missingServer' && <MissingServerState />}
      {state === 'missingProject' && <MissingProjectState />}
      {state === 'unreadableModel' && selectedPath !== null && (
        <UnreadableModelState
          displayPath={selectedPath}
          reason={unreadableReasonIn(index, selectedPath)}
        />
      )}
      {state === 'emptyProject' && <EmptyProjectState />}
      {state === 'detail' && selection.modelInfo && (
        <ModelDetail selection={selection} modelInfo={selection.modelInfo} />
      )}
    </Box>
  );
}
