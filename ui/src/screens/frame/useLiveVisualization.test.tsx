import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import { addFakeWindows, type FakeWindows } from '../../bridge/testing/fakeWindows';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { useContentsStore } from '../../workspace/contentsModel';
import { indexProject, type ProjectIndex } from '../../workspace/projectIndex';
import { dir, jsonFile } from '../../workspace/testing/projectTree';
import { TreeReading } from '../../workspace/treeReading';
import { useLiveVisualization } from './useLiveVisualization';
import { sendSelectedVisualizeData, useVisualizedModel } from './visualizationSender';

const T = 'proj/Trained models';

function project(status: string, epochs: number): ContentsEntry[] {
  const losses = Object.fromEntries(
    Array.from({ length: epochs }, (_, index) => [String(index + 1), 1 / (index + 1)]),
  );
  const record = {
    task_type: 'train',
    status,
    training_result: { train_losses: losses, valid_losses: losses },
  };
  return [dir(T, [dir(`${T}/run`, [jsonFile(`${T}/run/metadata.json`, record)])])];
}

const reading = new TreeReading();
const first = indexProject(project('in_progress', 2), reading);

/** The hook in a main frame whose project query answers with the trees given to `rerender`. */
function follow() {
  return renderHook(({ index }: { index: ProjectIndex }) => useLiveVisualization(index), {
    initialProps: { index: first },
  });
}

const answer = (status: string, epochs: number) => ({
  index: indexProject(project(status, epochs), reading),
});

let host: FakeHost;
let windows: FakeWindows;

const sent = (name: string) => host.emitted.filter((event) => event.name === name);
const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  host = installFakeHost();
  windows = addFakeWindows(host);
  windows.open.push('Visualization');
  useContentsStore.setState(useContentsStore.getInitialState(), true);
  useVisualizedModel.setState({ shown: null });
  useContentsStore.getState().setSelectedPath(`${T}/run`);
});

afterEach(() => {
  delete window.__host;
});

describe('live curves in the main window', () => {
  it("sends the running model's fresh record on each listing and polls live while it runs", async () => {
    const { rerender, unmount } = follow();
    await act(() => sendSelectedVisualizeData(first));
    expect(sent('visual-data-transfer')).toHaveLength(1);
    expect(useContentsStore.getState().isLiveFollowing).toBe(true);

    rerender(answer('in_progress', 3));
    await settle();
    expect(sent('visual-data-update')).toHaveLength(1);

    // The same listing again sends nothing; the run's end is sent, then following stops.
    rerender(answer('in_progress', 3));
    rerender(answer('completed', 4));
    await settle();
    expect(sent('visual-data-update')).toHaveLength(2);
    expect(useContentsStore.getState().isLiveFollowing).toBe(false);
    unmount();
  });

  it('follows the model shown even when another one is selected afterwards', async () => {
    const { rerender } = follow();
    await act(() => sendSelectedVisualizeData(first));
    act(() => useContentsStore.getState().setSelectedPath(null));
    rerender(answer('in_progress', 5));
    await settle();
    const [update] = sent('visual-data-update');
    expect(JSON.stringify(update.payload)).toContain('"x":"5"');
  });

  it('stops when the window closes', async () => {
    const { rerender } = follow();
    await act(() => sendSelectedVisualizeData(first));
    act(() => windows.closeWindow('Visualization'));
    expect(useContentsStore.getState().isLiveFollowing).toBe(false);
    expect(useVisualizedModel.getState().shown).toBeNull();
    rerender(answer('in_progress', 6));
    await settle();
    expect(sent('visual-data-update')).toHaveLength(0);
  });
});
