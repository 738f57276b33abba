// The download dialog's downloads: one `save_file` call per chosen file, all at once, each
// followed through the host's progress events until it is saved or has failed.

import { useCallback, useRef, useState } from 'react';
import { host, invokeCommand, useHostEvent } from '../../bridge/host';
import { reasonOf } from '../../bridge/errors';
import { DOWNLOAD_PROGRESS, readDownloadProgress } from '../../shared/windowEvents';
import { authHeaders, type ServerConnection } from '../../workspace/connection';
import { fileDownloadUrl } from '../../workspace/jupyterClient';
import { type DownloadOption, downloadFileName } from './downloadOptions';

export interface Download {
  /** The name the host's progress events carry. */
  id: string;
  label: string;
  /** The option's value: the file's path on the server. */
  value: string;
  state: 'running' | 'saved' | 'failed';
  received: number;
  /** Null while the server has announced no length. */
  total: number | null;
  /** Where the file was saved. */
  path?: string;
  /** Why it was not. */
  error?: string;
}

export interface Downloads {
  /** The downloads of the latest run, in the order they were started. */
  downloads: Download[];
  /** Some download of the latest run has not ended. */
  isDownloading: boolean;
  /**
   * Starts a download of every option; resolves once all have ended, however they ended, with
   * how each ended (empty when a run was under way already).
   */
  start: (options: DownloadOption[], connection: ServerConnection) => Promise<Download[]>;
  /** Forgets the latest run's outcome (not while it runs). */
  clear: () => void;
}

export function useDownloads(): Downloads {
  const [downloads, setDownloads] = useState<Download[]>([]);
  const running = useRef(false);
  const runs = useRef(0);

  const update = useCallback((id: string, change: Partial<Download>) => {
    setDownloads((all) => all.map((d) => (d.id === id ? { ...d, ...change } : d)));
  }, []);

  useHostEvent(DOWNLOAD_PROGRESS, (payload) => {
    const progress = readDownloadProgress(payload);
    if (!progress) return;
    // A late report never turns an ended download back into a running one.
    setDownloads((all) =>
      all.map((d) =>
        d.id === progress.id && d.state === 'running'
          ? { ...d, received: progress.received, total: progress.total }
          : d,
      ),
    );
  });

  const start = useCallback(
    async (options: DownloadOption[], connection: ServerConnection) => {
      if (running.current || options.length === 0) return [];
      running.current = true;
      runs.current += 1;
      const started = options.map((option, index): Download => ({
        id: `download-${runs.current}-${index}-${Date.now()}`,
        label: option.label,
        value: option.value,
        state: 'running',
        received: 0,
        total: null,
      }));
      setDownloads(started);
      const ended = (download: Download, change: Partial<Download>): Download => {
        update(download.id, change);
        return { ...download, ...change };
      };
      try {
        const folder = await host().path.downloadDir();
        return await Promise.all(
          started.map(async (download) => {
            try {
              const path = await invokeCommand('save_file', {
                url: fileDownloadUrl(connection.serverUrl, download.value),
                headers: authHeaders(connection),
                filename: `${folder}${downloadFileName(download.value)}`,
                progress: download.id,
              });
              return ended(download, {
                state: 'saved',
                path: typeof path === 'string' ? path : '',
              });
            } catch (error) {
              return ended(download, { state: 'failed', error: reasonOf(error) });
            }
          }),
        );
      } catch (error) {
        // The downloads folder could not be had: nothing was started.
        const reason = reasonOf(error);
        return started.map((download) => ended(download, { state: 'failed', error: reason }));
      } finally {
        running.current = false;
      }
    },
    [update],
  );

  const clear = useCallback(() => {
    if (!running.current) setDownloads([]);
  }, []);

  const isDownloading = downloads.some((d) => d.state === 'running');
  return { downloads, isDownloading, start, clear };
}
