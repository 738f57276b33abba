import { act, render, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import type { VisualizeData } from '../../workspace/visualizeData';
import { readVisualizeData, useVisualizationHandshake } from './visualizationHandshake';

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  delete window.__host;
  vi.restoreAllMocks();
});

function VisualizationPage({ shown }: { shown: VisualizeData[] }) {
  useVisualizationHandshake((data) => shown.push(data));
  return null;
}

function emittedNames(): string[] {
  return host.emitted.map((event) => event.name);
}

describe('visualization-page handshake', () => {
  const record = { trainVisualData: null, compressVisualData: null, benchmarkVisualData: [] };

  it('asks once, shows the answer and every re-sent record while shown', async () => {
    host.api.event.listen('visual_sync-data', () => {
      void emitEvent('visual-data-transfer', record);
    });
    const shown: VisualizeData[] = [];
    const resent = { ...record, benchmarkVisualData: [{ id: 'Jetson Nano', value: '12' }] };

    const { unmount } = render(
      <StrictMode>
        <VisualizationPage shown={shown} />
      </StrictMode>,
    );
    await waitFor(() => {
      expect(shown).toEqual([record]);
    });
    await act(() => emitEvent('visual-data-transfer', resent));
    await act(() => emitEvent('visual-data-transfer', { trainVisualData: 'broken' }));
    unmount();
    await act(() => emitEvent('visual-data-transfer', record));

    expect(shown).toEqual([record, resent]);
    expect(emittedNames().filter((name) => name === 'visual_sync-data')).toHaveLength(1);
  });
});

describe('readVisualizeData', () => {
  const empty = { trainVisualData: null, compressVisualData: null, benchmarkVisualData: null };
  const full = {
    trainVisualData: { lossData: [], metricData: [] },
    compressVisualData: [
      { method: 'PR_GM', data: { flopsData: [], sizeData: [], parameterData: [] } },
    ],
    benchmarkVisualData: [{ id: 'Jetson Nano', value: '12' }],
  };
  it.each<[string, Json | undefined, boolean]>([
    ['a record with nothing to show', empty, true],
    ['a record with all three series', full, true],
    ['a record missing a series', { trainVisualData: null, compressVisualData: null }, false],
    ['a list where a record belongs', { ...empty, trainVisualData: [] }, false],
    ['a record where a list belongs', { ...empty, benchmarkVisualData: {} }, false],
    ['a text', 'charts', false],
    ['no payload', undefined, false],
  ])('reads %s (accepted: %s)', (_, payload, accepted) => {
    expect(readVisualizeData(payload)).toEqual(accepted ? payload : undefined);
  });
});
