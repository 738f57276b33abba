// The server's datasets for a Train window whose preset brought none: the main window could not
// read them (the server was down when the window opened), so the page reads them itself, and
// again every few seconds until the server answers.

import { useEffect, useState } from 'react';
import { reasonOf } from '../../bridge/errors';
import { useServerConnection } from '../../workspace/connectionContext';
import { type DatasetData, getDatasetData } from '../../workspace/datasets';

/** Between two reads of a server that did not answer. */
export const DATASETS_RETRY_MS = 5_000;

export interface ServerDatasets {
  /** The preset's datasets, else the ones read here; null while none were read. */
  datasets: DatasetData | null;
  /** Why the last read failed, for the picker; null when it did not. */
  unreachable: string | null;
}

export function useServerDatasets(fromPreset: DatasetData | null): ServerDatasets {
  const connection = useServerConnection();
  const [read, setRead] = useState<DatasetData | null>(null);
  const [unreachable, setUnreachable] = useState<string | null>(null);
  const missing = fromPreset === null;

  useEffect(() => {
    if (!missing) return undefined;
    let ended = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = () => {
      getDatasetData(connection).then(
        (datasets) => {
          if (ended) return;
          setUnreachable(null);
          setRead(datasets);
        },
        (error: unknown) => {
          if (ended) return;
          setUnreachable(reasonOf(error));
          timer = setTimeout(attempt, DATASETS_RETRY_MS);
        },
      );
    };
    attempt();
    return () => {
      ended = true;
      clearTimeout(timer);
    };
  }, [connection, missing]);

  return missing ? { datasets: read, unreachable } : { datasets: fromPreset, unreachable: null };
}
