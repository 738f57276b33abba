import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeTransport, jsonResponse } from '../../bridge/testing/fakeTransport';
import { TransportProvider } from '../../workspace/connectionContext';
import type { DatasetData } from '../../workspace/datasets';
import { useSettingsStore } from '../../workspace/settingsStore';
import { DATASETS_RETRY_MS, useServerDatasets } from './useServerDatasets';

function Shown({ fromPreset }: { fromPreset: DatasetData | null }) {
  return <output data-testid="datasets">{JSON.stringify(useServerDatasets(fromPreset))}</output>;
}

const shown = () => JSON.parse(screen.getByTestId('datasets').textContent ?? '') as unknown;

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  useSettingsStore.setState({ config: { jupyterIp: 'http://gpu', jupyterPort: '8888' } });
});

afterEach(() => {
  vi.useRealTimers();
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
});

describe('useServerDatasets', () => {
  it('reads the datasets a preset lacked, says why while the server does not answer, and reads again until it does', async () => {
    let up = false;
    const transport = fakeTransport((request) => {
      if (!up) return jsonResponse(503, { message: 'Service Unavailable' });
      const path = new URL(request.url).pathname;
      return path.endsWith('/datasets')
        ? jsonResponse(200, { name: 'datasets', path: 'datasets', type: 'directory', content: [] })
        : jsonResponse(404, {});
    });
    render(
      <TransportProvider transport={transport}>
        <Shown fromPreset={null} />
      </TransportProvider>,
    );
    await pass(0);
    const failed = shown() as { datasets: unknown; unreachable: string | null };
    expect(failed.datasets).toBeNull();
    expect(failed.unreachable).toMatch(/503/);

    up = true;
    await pass(DATASETS_RETRY_MS);
    expect(shown()).toEqual({ datasets: null, unreachable: null });
    const reads = transport.requests.length;
    await pass(DATASETS_RETRY_MS * 3);
    expect(transport.requests).toHaveLength(reads);
  });

  it('reads nothing when the preset brought the datasets', async () => {
    const transport = fakeTransport(() => jsonResponse(503, {}));
    render(
      <TransportProvider transport={transport}>
        <Shown fromPreset={{ 'Object Detection': ['coco'] }} />
      </TransportProvider>,
    );
    await pass(DATASETS_RETRY_MS * 2);
    expect(transport.requests).toEqual([]);
    expect(shown()).toEqual({ datasets: { 'Object Detection': ['coco'] }, unreachable: null });
  });
});
