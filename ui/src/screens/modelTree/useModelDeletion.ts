import { useCallback } from 'react';
import { useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import { deleteContents } from '../../workspace/jupyterClient';
import { useServerConnection } from '../../workspace/connectionContext';
import { type DeleteConfirmation, useDeleteConfirmation } from '../frame/useDeleteConfirmation';
import { logFailure } from '../../bridge/errors';

export interface ModelDeletion extends DeleteConfirmation {
  /** Deletes the target folder, refreshes, and closes; a failed delete leaves all as it was. */
  confirmDelete: () => Promise<void>;
}

export function useModelDeletion(): ModelDeletion {
  const confirmation = useDeleteConfirmation();
  const refresh = useRefreshAllContents();
  const connection = useServerConnection();
  const { targetPath, closeConfirm } = confirmation;
  const confirmDelete = useCallback(async () => {
    try {
      await deleteContents({ connection, path: targetPath });
    } catch (error) {
      logFailure(`Could not delete ${targetPath}`)(error);
      return;
    }
    await refresh();
    closeConfirm();
  }, [connection, targetPath, closeConfirm, refresh]);
  return { ...confirmation, confirmDelete };
}
