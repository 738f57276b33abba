import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { groupedNotification, NotificationGrouper } from './taskNotificationGroups';
import type { FinishedTask } from './taskOutcomes';
import type { TaskNotification } from './taskOutcomes';

const task = (
  modelName: string,
  status: FinishedTask['status'],
  task: FinishedTask['task'] = 'compress',
): FinishedTask => ({
  task,
  status,
  modelName,
  modelPath: `proj/Compressed models/${modelName}`,
});

describe('grouped notification', () => {
  it("is the task's own notification for one task", () => {
    expect(groupedNotification([task('m1_PR_GM_0.3', 'completed')])).toEqual({
      title: 'Compression completed',
      body: 'm1_PR_GM_0.3',
      tag: 'proj/Compressed models/m1_PR_GM_0.3',
    });
  });

  it.each<[string, FinishedTask[], string, string]>([
    [
      'outcomes counted in a fixed order',
      [
        task('a', 'error'),
        task('b', 'completed'),
        task('c', 'completed'),
        task('d', 'completed'),
        task('e', 'completed'),
      ],
      '5 tasks finished: 4 completed, 1 failed',
      'a, b, c and 2 more',
    ],
    [
      'kinds of task mixed, stopped ones too',
      [task('a', 'stopped', 'train'), task('a', 'completed', 'benchmark')],
      '2 tasks finished: 1 completed, 1 stopped',
      'a',
    ],
  ])('%s', (_, tasks, title, body) => {
    const notification = groupedNotification(tasks);
    expect(notification.title).toBe(title);
    expect(notification.body).toBe(body);
    // A click shows the model of the first task, as its own notification would.
    expect(notification.tag).toBe(`proj/Compressed models/${tasks[0].modelName}`);
  });

  it("stays within the host's bounds for many long names", () => {
    const tasks = Array.from({ length: 61 }, (_, i) =>
      task(`${i}-${'x'.repeat(300)}`, 'completed'),
    );
    const notification = groupedNotification(tasks);
    expect(notification.title).toBe('61 tasks finished: 61 completed');
    expect(new TextEncoder().encode(notification.body).length).toBeLessThanOrEqual(1000);
    expect(notification.body.endsWith(' and 58 more')).toBe(true);
  });
});

describe('notification grouper', () => {
  let posted: TaskNotification[];
  let grouper: NotificationGrouper;

  beforeEach(() => {
    vi.useFakeTimers();
    posted = [];
    grouper = new NotificationGrouper((notification) => posted.push(notification), 3000);
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('posts the tasks that end within the window as one notification, later ones as the next', () => {
    grouper.add([task('a', 'completed')]);
    vi.advanceTimersByTime(2000);
    grouper.add([task('b', 'completed'), task('c', 'error')]);
    grouper.add([]);
    expect(posted).toEqual([]);
    vi.advanceTimersByTime(1000);
    expect(posted.map((n) => n.title)).toEqual(['3 tasks finished: 2 completed, 1 failed']);

    grouper.add([task('d', 'stopped')]);
    vi.advanceTimersByTime(2999);
    expect(posted).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(posted.map((n) => n.title)).toEqual([
      '3 tasks finished: 2 completed, 1 failed',
      'Compression stopped',
    ]);
  });

  it('posts what waits at once on flush, and nothing when nothing waits', () => {
    grouper.flush();
    expect(posted).toEqual([]);
    grouper.add([task('a', 'completed')]);
    grouper.flush();
    expect(posted.map((n) => n.body)).toEqual(['a']);
    vi.advanceTimersByTime(5000);
    expect(posted).toHaveLength(1);
  });
});
