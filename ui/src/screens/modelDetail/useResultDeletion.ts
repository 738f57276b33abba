// Deleting a conversion or one benchmark record from the Experiments panel, behind the delete
// confirmation.

import { useCallback, useRef } from 'react';
import { logFailure } from '../../bridge/errors';
import { BENCHMARK_FILE } from '../../shared/vocabulary';
import { useServerConnection } from '../../workspace/connectionContext';
import type { ServerConnection } from '../../workspace/connection';
import { useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import {
  deleteContents,
  getContents,
  JupyterError,
  putContents,
} from '../../workspace/jupyterClient';
import type { BenchmarkEntry, FolderRecord } from '../../workspace/selection';
import { type DeleteConfirmation, useDeleteConfirmation } from '../frame/useDeleteConfirmation';
import { removeBenchmarkRecord } from './benchmarkFile';

export interface ResultDeletion extends DeleteConfirmation {
  askToDeleteConversion: (record: FolderRecord) => void;
  askToDeleteBenchmark: (entry: BenchmarkEntry) => void;
  /** Deletes the target, closes, then refreshes; a failed delete leaves everything as it was. */
  confirmDelete: () => Promise<void>;
}

/**
 * Removes one record from its "benchmark.json", or the file with its last record. The file is
 * read afresh, so records added since the panel was drawn stay.
 */
async function deleteBenchmarkRecord(
  connection: ServerConnection,
  path: string,
  entry: BenchmarkEntry,
): Promise<void> {
  let text: unknown;
  try {
    text = (await getContents({ connection, path })).content;
  } catch (error) {
    // The whole file is gone already, and the record with it.
    if (error instanceof JupyterError && error.status === 404) return;
    throw error;
  }
  if (typeof text !== 'string') throw new Error(`${path} is not a text file.`);
  const removal = removeBenchmarkRecord(text, entry);
  if (removal.kind === 'deleteFile') await deleteContents({ connection, path });
  if (removal.kind === 'rewrite') {
    await putContents({
      connection,
      path,
      model: { type: 'file', format: 'text', content: removal.text },
    });
  }
}

export function useResultDeletion(): ResultDeletion {
  const confirmation = useDeleteConfirmation();
  const refresh = useRefreshAllContents();
  const connection = useServerConnection();
  // The benchmark record the open confirmation is about.
  const benchmark = useRef<BenchmarkEntry | null>(null);
  const { openConfirm, closeConfirm, targetTask, targetPath } = confirmation;

  const askToDeleteConversion = useCallback(
    (record: FolderRecord) => {
      benchmark.current = null;
      openConfirm('convert', record.path);
    },
    [openConfirm],
  );

  const askToDeleteBenchmark = useCallback(
    (entry: BenchmarkEntry) => {
      benchmark.current = entry;
      openConfirm('benchmark', `${entry.path}/${BENCHMARK_FILE}`);
    },
    [openConfirm],
  );

  const confirmDelete = useCallback(async () => {
    const entry = benchmark.current;
    try {
      if (targetTask === 'benchmark' && entry) {
        await deleteBenchmarkRecord(connection, targetPath, entry);
      } else {
        await deleteContents({ connection, path: targetPath });
      }
    } catch (error) {
      logFailure(`Could not delete ${targetPath}`)(error);
      return;
    }
    closeConfirm();
    await refresh();
  }, [connection, targetTask, targetPath, closeConfirm, refresh]);

  return { ...confirmation, askToDeleteConversion, askToDeleteBenchmark, confirmDelete };
}
