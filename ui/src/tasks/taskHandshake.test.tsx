import { act, render, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TASK_TYPES, type TaskType } from '../shared/vocabulary';
import { emitEvent } from '../bridge/host';
import type { Json } from '../bridge/hostApi';
import { useTaskHandshake } from './frame/taskHandshake';
import { type FakeHost, installFakeHost } from '../bridge/testing/fakeHost';
import { type TaskPreset, type TaskPresets, taskDefinitions } from './taskTable';

let host: FakeHost;
let listened: string[];

beforeEach(() => {
  host = installFakeHost();
  listened = [];
  const listen = host.api.event.listen.bind(host.api.event);
  vi.spyOn(host.api.event, 'listen').mockImplementation((name, action) => {
    listened.push(name);
    return listen(name, action);
  });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  delete window.__host;
  vi.restoreAllMocks();
});

const presets: TaskPresets = {
  train: { task: 'train', datasets: { 'Object Detection': ['traffic'] } },
  retrain: { task: 'retrain', selectedCompressedData: null },
  compress: { task: 'compress', target_model_path: '/root/p/m/best.pt', inputShape: null },
  convert: {
    task: 'convert',
    target_model_path: null,
    inputShape: null,
    availableOptions: null,
    presetData: null,
  },
  benchmark: { task: 'benchmark', benchmarkOptions: [] },
};

function TaskPage({ task, applied }: { task: TaskType; applied: TaskPreset[] }) {
  useTaskHandshake(task, taskDefinitions[task].preset.schema, (preset: TaskPreset) =>
    applied.push(preset),
  );
  return null;
}

/** Answers sync requests the way the main window's event hub does. */
function answerSyncRequests(task: TaskType, preset: Json): void {
  host.api.event.listen(`sync-data-${task}`, () => {
    void emitEvent(`data-transfer-${task}`, preset);
  });
}

function emittedNames(): string[] {
  return host.emitted.map((event) => event.name);
}

describe('task-page handshake', () => {
  it.each<[TaskType, string[]]>([
    ['train', ['data-transfer-train']],
    ['retrain', ['data-transfer-retrain']],
    ['compress', ['data-transfer-compress', 'compress-window-focus']],
    ['convert', ['data-transfer-convert', 'convert-window-focus']],
    ['benchmark', ['data-transfer-benchmark', 'benchmark-window-focus']],
  ])('the %s page listens for %j', async (task, names) => {
    await act(async () => {
      render(<TaskPage task={task} applied={[]} />);
      await Promise.resolve();
    });
    expect(listened).toEqual(names);
  });

  it.each(TASK_TYPES)('the %s page asks once and applies the answer', async (task) => {
    const preset = presets[task];
    answerSyncRequests(task, preset as unknown as Json);
    const applied: TaskPreset[] = [];

    render(
      <StrictMode>
        <TaskPage task={task} applied={applied} />
      </StrictMode>,
    );
    await waitFor(() => {
      expect(applied).toEqual([preset]);
    });

    expect(emittedNames().filter((name) => name === `sync-data-${task}`)).toHaveLength(1);
  });

  it('applies every preset while shown and none after the page has gone', async () => {
    const applied: TaskPreset[] = [];
    const first = { task: 'train', datasets: { 'Object Detection': ['traffic'] } };
    const again = { task: 'train', datasets: { 'Object Detection': ['traffic', 'birds'] } };
    const { unmount } = render(<TaskPage task="train" applied={applied} />);

    // The event hub and the empty-project state both answer a new Train window.
    await act(() => emitEvent('data-transfer-train', first));
    await act(() => emitEvent('data-transfer-train', first));
    await act(() => emitEvent('data-transfer-compress', again));
    await act(() => emitEvent('data-transfer-train', again));
    unmount();
    await act(() => emitEvent('data-transfer-train', { task: 'late' }));

    expect(applied).toEqual([first, first, again]);
  });

  it.each<[string, Json | undefined]>([
    ['no payload', undefined],
    ['a text', 'preset'],
    ['a list', [1, 2]],
    ['null', null],
    ['a preset of another task', { task: 'train', datasets: null }],
    ['a record missing its fields', { task: 'convert' }],
  ])('keeps its form when a preset arrives as %s', async (_, payload) => {
    const applied: TaskPreset[] = [];
    render(<TaskPage task="convert" applied={applied} />);

    await act(() => emitEvent('data-transfer-convert', payload));

    expect(applied).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(expect.stringContaining('convert preset'));
  });

  it('logs, rather than fails, when the request cannot be sent', async () => {
    vi.spyOn(host.api.event, 'emit').mockRejectedValue(new Error('bridge closed'));

    await act(async () => {
      render(<TaskPage task="benchmark" applied={[]} />);
      await Promise.resolve();
    });

    expect(console.error).toHaveBeenCalledWith(expect.stringContaining('bridge closed'));
  });
});
