import { useCallback } from 'react';
import { warningMessages } from '../../shared/texts';
import { showWarningToast } from '../../shared/widgets/WarningToast';
import { useServerConnection } from '../../workspace/connectionContext';
import { useContentsStore } from '../../workspace/contentsModel';
import { useCurrentProject } from '../../workspace/contentsPollingHooks';
import { getContents } from '../../workspace/jupyterClient';
import { findModelFolder } from '../../workspace/selection';

/**
 * A click on a model path (the "Path" row, a compression row): the server is asked for that
 * folder, and the model is selected when it answers. A path the server cannot list, or that names
 * no model folder of the project shown, gives the "Path not found" toast and keeps the selection.
 */
export function usePathSelection(): (path: string) => Promise<void> {
  const connection = useServerConnection();
  const currentProject = useCurrentProject();
  return useCallback(
    async (path: string) => {
      const notFound = () => showWarningToast(warningMessages.pathNotFound);
      if (path === '') {
        notFound();
        return;
      }
      try {
        await getContents({ connection, path });
      } catch {
        notFound();
        return;
      }
      const { tree, reading } = currentProject();
      if (tree === null || !findModelFolder(tree, path, reading)) {
        notFound();
        return;
      }
      useContentsStore.getState().setSelectedPath(path);
    },
    [connection, currentProject],
  );
}
