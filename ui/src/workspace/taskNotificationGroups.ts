// Tasks that end together (a batch of compressions, a server that stopped every run) would flood
// the desktop with one notification each: those that end within a short window share one
// notification that counts them, and its click shows the model the first of them belongs to.

import {
  type FinishedTask,
  notificationOf,
  outcomeWords,
  shownName,
  type TaskNotification,
} from './taskOutcomes';

/** How long the first finished task waits for others to join its notification. */
export const GROUP_WINDOW_MS = 3000;
/** Names listed in a grouped notification before "and N more". */
const NAMES_LISTED = 3;

const OUTCOME_ORDER = ['completed', 'error', 'stopped'] as const;

/** One notification for `tasks` (at least one): the task's own, or a count of their outcomes. */
export function groupedNotification(tasks: readonly FinishedTask[]): TaskNotification {
  const [first] = tasks;
  if (tasks.length === 1) return notificationOf(first);
  const counts = OUTCOME_ORDER.flatMap((status) => {
    const count = tasks.filter((task) => task.status === status).length;
    return count === 0 ? [] : [`${count} ${outcomeWords[status]}`];
  });
  const names = [...new Set(tasks.map((task) => shownName(task.modelName)))];
  const listed = names.slice(0, NAMES_LISTED).join(', ');
  const more = names.length > NAMES_LISTED ? ` and ${names.length - NAMES_LISTED} more` : '';
  return {
    title: `${tasks.length} tasks finished: ${counts.join(', ')}`,
    body: `${listed}${more}`,
    tag: notificationOf(first).tag,
  };
}

/**
 * Collects finished tasks and posts them as one notification `windowMs` after the first arrived.
 * `flush` posts what is waiting at once (the window goes away); nothing is lost.
 */
export class NotificationGrouper {
  private waiting: FinishedTask[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly post: (notification: TaskNotification) => void,
    private readonly windowMs = GROUP_WINDOW_MS,
  ) {}

  add(tasks: readonly FinishedTask[]): void {
    if (tasks.length === 0) return;
    this.waiting.push(...tasks);
    this.timer ??= setTimeout(() => this.flush(), this.windowMs);
  }

  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const tasks = this.waiting;
    this.waiting = [];
    if (tasks.length > 0) this.post(groupedNotification(tasks));
  }
}
