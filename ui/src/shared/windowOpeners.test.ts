// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TASK_TYPES, type TaskType } from './vocabulary';
import { installFakeHost } from '../bridge/testing/fakeHost';
import { addFakeWindows, type FakeWindows } from '../bridge/testing/fakeWindows';
import {
  openTaskWindow,
  openVisualizationWindow,
  taskRoute,
  taskWindowLabel,
  VISUALIZATION_ROUTE,
} from './windowOpeners';

let windows: FakeWindows;
let info: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  windows = addFakeWindows(installFakeHost());
  info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
  error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  delete window.__host;
  vi.restoreAllMocks();
});

describe('taskWindowLabel', () => {
  it.each<[TaskType, string]>([
    ['train', 'Train'],
    ['retrain', 'Retrain'],
    ['compress', 'Compress'],
    ['convert', 'Convert'],
    ['benchmark', 'Benchmark'],
  ])('labels the %s window %s', (task, label) => {
    expect(taskWindowLabel(task)).toBe(label);
  });
});

describe('openTaskWindow', () => {
  it.each(TASK_TYPES)(
    'creates the %s window with its label, title, route and sizes',
    async (task) => {
      const onExisting = vi.fn();
      await openTaskWindow(task, taskRoute(task), onExisting);

      const label = taskWindowLabel(task);
      expect(windows.created).toEqual([
        {
          label,
          title: label,
          url: `/main/examplecode/${task}`,
          width: 872,
          height: 800,
          minWidth: 872,
          minHeight: 600,
        },
      ]);
      expect(onExisting).not.toHaveBeenCalled();
      expect(windows.focused).toEqual([]);
      expect(info).toHaveBeenCalledWith(expect.stringContaining(`"${label}"`));
    },
  );

  it('reaches the open window on a second start: one window, the action run, focus given', async () => {
    const onExisting = vi.fn();
    await openTaskWindow('train', taskRoute('train'), onExisting);
    await openTaskWindow('train', taskRoute('train'), onExisting);

    expect(windows.created.map((options) => options.label)).toEqual(['Train']);
    expect(onExisting).toHaveBeenCalledTimes(1);
    expect(windows.focused).toEqual(['Train']);
  });

  it('focuses the window without waiting for the action to finish', async () => {
    windows.open.push('Compress');
    let finish!: () => void;
    const onExisting = vi.fn(
      () =>
        new Promise<void>((resolve) => {
          finish = resolve;
        }),
    );

    await openTaskWindow('compress', taskRoute('compress'), onExisting);

    expect(onExisting).toHaveBeenCalledTimes(1);
    expect(windows.focused).toEqual(['Compress']);
    finish();
  });

  it.each<[string, () => void | Promise<void>]>([
    [
      'throws',
      () => {
        throw new Error('no model selected');
      },
    ],
    ['rejects', () => Promise.reject(new Error('no model selected'))],
  ])('still focuses the window when the action %s, and logs the failure', async (_, action) => {
    windows.open.push('Convert');

    await openTaskWindow('convert', taskRoute('convert'), action);
    await vi.waitFor(() => {
      expect(error).toHaveBeenCalledWith(expect.stringContaining('no model selected'));
    });

    expect(windows.focused).toEqual(['Convert']);
  });

  it('only logs when the host cannot create the window', async () => {
    windows.failure = 'the display is gone';

    await expect(openTaskWindow('benchmark', taskRoute('benchmark'), vi.fn())).resolves.toBe(
      undefined,
    );

    expect(windows.open).toEqual(['main']);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('the display is gone'));
    expect(info).not.toHaveBeenCalled();
  });

  it('only logs when the host cannot bring the open window to front', async () => {
    windows.open.push('Retrain');
    windows.failure = 'refused';
    const onExisting = vi.fn();

    await openTaskWindow('retrain', taskRoute('retrain'), onExisting);

    expect(onExisting).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('refused'));
  });
});

describe('openVisualizationWindow', () => {
  it('creates the window that cannot shrink below its size', async () => {
    await openVisualizationWindow(VISUALIZATION_ROUTE, vi.fn());

    expect(windows.created).toEqual([
      {
        label: 'Visualization',
        title: 'Visualization',
        url: '/main/visualization',
        width: 872,
        height: 800,
        minWidth: 872,
        minHeight: 800,
      },
    ]);
  });

  it('re-sends through the action and focuses the open window on a second press', async () => {
    const onExisting = vi.fn();
    await openVisualizationWindow(VISUALIZATION_ROUTE, onExisting);
    await openVisualizationWindow(VISUALIZATION_ROUTE, onExisting);

    expect(windows.created).toHaveLength(1);
    expect(onExisting).toHaveBeenCalledTimes(1);
    expect(windows.focused).toEqual(['Visualization']);
  });
});
