// The main window's desktop notifications: one for each task that a fetched tree shows finished,
// and the user's click on one, which the host reports after bringing the window to the front.

import { useEffect, useRef } from 'react';
import { host } from '../bridge/host';
import type { ProjectIndex } from './projectIndex';
import { useTreeReading } from './treeReadingContext';
import { notificationOf, observeTree, type OutcomeWatch } from './taskOutcomes';
import { logFailure } from '../bridge/errors';

/**
 * Compares each tree of the project contents query with the one before; `index` is undefined
 * while the query holds no answer. `scope` names the
 * server and project; `fetchedAt` is when the query last received data.
 */
export function useTaskNotifications(
  index: ProjectIndex | undefined,
  fetchedAt: number,
  scope: string,
): void {
  const watch = useRef<OutcomeWatch | null>(null);
  const reading = useTreeReading();
  useEffect(() => {
    const seen = observeTree(watch.current, scope, index?.tree, fetchedAt, Date.now(), reading);
    watch.current = seen.watch;
    for (const task of seen.finished) {
      // A desktop without a notification service shows nothing; the host logs why.
      host()
        .notifications.post(notificationOf(task))
        .catch(logFailure('A desktop notification was not shown'));
    }
  }, [index, fetchedAt, scope, reading]);
}

/** Calls `show` with the display path of the model whose notification the user clicked. */
export function useNotificationClicks(show: (displayPath: string) => void): void {
  useEffect(
    () =>
      host().notifications.onClicked((tag) => {
        if (tag !== '') show(tag);
      }),
    [show],
  );
}
