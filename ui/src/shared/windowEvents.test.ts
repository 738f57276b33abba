import { describe, expect, it } from 'vitest';
import { TASK_TYPES } from './vocabulary';
import type { Json } from '../bridge/hostApi';
import {
  readDownloadProgress,
  dataTransferEvent,
  readChangeSelectedModel,
  syncDataEvent,
  windowFocusEvent,
} from './windowEvents';

describe('task event names', () => {
  it.each(TASK_TYPES)('are built from the task type %s', (task) => {
    expect([dataTransferEvent(task), syncDataEvent(task), windowFocusEvent(task)]).toEqual([
      `data-transfer-${task}`,
      `sync-data-${task}`,
      `${task}-window-focus`,
    ]);
  });

  it('spell the names the other windows listen for', () => {
    expect(dataTransferEvent('retrain')).toBe('data-transfer-retrain');
    expect(syncDataEvent('compress')).toBe('sync-data-compress');
    expect(windowFocusEvent('benchmark')).toBe('benchmark-window-focus');
  });
});

describe('readChangeSelectedModel', () => {
  const path = 'proj/Compressed models/run1_PR_GM_0.5';
  it.each<[string, Json | undefined, ReturnType<typeof readChangeSelectedModel>]>([
    ['a path and a task', { path, task: 'compress' }, { path, task: 'compress' }],
    ['a null task', { path, task: null }, { path, task: null }],
    ['no task', { path }, { path, task: null }],
    ['an unknown task', { path, task: 'deploy' }, undefined],
    ['no path', { task: 'train' }, undefined],
    ['an empty path', { path: '', task: 'train' }, undefined],
    ['a path that is not text', { path: 3, task: 'train' }, undefined],
    ['a bare text', path, undefined],
    ['a list', [path, 'train'], undefined],
    ['no payload', undefined, undefined],
  ])('reads %s', (_, payload, expected) => {
    expect(readChangeSelectedModel(payload)).toEqual(expected);
  });
});

describe('readDownloadProgress', () => {
  it.each<[string, Json | undefined, unknown]>([
    [
      'a report with a total',
      { id: 'd1', received: 10, total: 100, final: false },
      { id: 'd1', received: 10, total: 100, final: false },
    ],
    [
      'a final report without a total',
      { id: 'd1', received: 5, total: null, final: true },
      { id: 'd1', received: 5, total: null, final: true },
    ],
    [
      'no total field',
      { id: 'd1', received: 0 },
      { id: 'd1', received: 0, total: null, final: false },
    ],
    ['no id', { received: 1, total: 2 }, undefined],
    ['a negative count', { id: 'd1', received: -1 }, undefined],
    ['a total as text', { id: 'd1', received: 1, total: '2' }, undefined],
    ['no payload', undefined, undefined],
  ])('%s', (_, payload, expected) => {
    expect(readDownloadProgress(payload)).toEqual(expected);
  });
});
