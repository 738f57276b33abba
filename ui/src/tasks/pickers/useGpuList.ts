import { useCallback, useEffect, useRef, useState } from 'react';
import type { ServerConnection } from '../../workspace/connection';
import { useServerConnection } from '../../workspace/connectionContext';
import { useSettingsStore } from '../../workspace/settingsStore';
import { type GpuListState, initialGpuList } from './gpuList';
import { type GpuQueryCycle, startGpuQueryCycle } from './gpuQueryCycle';

/**
 * The server's GPUs, queried from the moment the settings are loaded until the caller goes away
 * or the server changes; `retry` opens the terminal again after opening it failed.
 */
export function useGpuList(): { list: GpuListState; retry: () => void } {
  const connection = useServerConnection();
  const initialized = useSettingsStore((state) => state.initialized);
  const [heard, setHeard] = useState<{ connection: ServerConnection; list: GpuListState }>();
  const cycle = useRef<GpuQueryCycle | null>(null);

  useEffect(() => {
    if (!initialized) return undefined;
    const started = startGpuQueryCycle(connection, (list) => setHeard({ connection, list }));
    cycle.current = started;
    return () => {
      started.stop();
      cycle.current = null;
    };
  }, [connection, initialized]);

  const retry = useCallback(() => cycle.current?.retry(), []);
  // A list heard from another server, or before a reload of the settings, is not this one's.
  const list = initialized && heard?.connection === connection ? heard.list : initialGpuList;
  return { list, retry };
}
