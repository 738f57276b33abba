import Box from '@mui/material/Box';
import { useContentsStore } from '../../workspace/contentsModel';
import { useProjectContentsFlags, useProjectListState } from '../../workspace/contentsPollingHooks';
import { useSettingsStore } from '../../workspace/settingsStore';
import { EmptyProjectState } from './EmptyProjectState';
import { MissingProjectState } from './MissingProjectState';
import { ModelDetailPlaceholder } from './ModelDetailPlaceholder';
import { modelPageState } from './modelPageState';

/** The page area of "/main/list". */
export function ModelPage() {
  const { isFirstLoaded: isProjectListLoaded } = useProjectListState();
  const { isFirstLoaded: isContentsLoaded } = useProjectContentsFlags();
  const projectPath = useSettingsStore((state) => state.config?.projectPath) ?? '';
  const contentsCount = useContentsStore((state) => state.contents?.length ?? 0);
  const displayPath = useContentsStore(
    (state) => state.selectedModelInfo.modelInfo?.paths.display_path,
  );
  const state = modelPageState({
    isProjectListLoaded,
    projectPath,
    isContentsLoaded,
    contentsCount,
    hasSelectedModel: displayPath !== undefined,
  });
  return (
    <Box data-testid="model-list" sx={{ height: '100%' }}>
      {state === 'missingProject' && <MissingProjectState />}
      {state === 'emptyProject' && <EmptyProjectState />}
      {state === 'detail' && displayPath !== undefined && (
        <ModelDetailPlaceholder displayPath={displayPath} />
      )}
    </Box>
  );
}
