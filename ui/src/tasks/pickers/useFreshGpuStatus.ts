import { useEffect } from 'react';
import { useServerConnection } from '../../workspace/connectionContext';
import { removeGpuStatus } from './gpuQueryCycle';

/**
 * Deletes the GPU status file once when the page opens: every page open starts the GPU status
 * afresh, and a file left by an earlier picker is stale.
 */
export function useFreshGpuStatus(): void {
  const connection = useServerConnection();
  useEffect(() => {
    removeGpuStatus(connection);
    // Once per window.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
