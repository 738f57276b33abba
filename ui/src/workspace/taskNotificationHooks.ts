// The main window's desktop notifications: one for the tasks that fetched trees show finished
// within a short window, and the user's click on one, which the host reports after bringing the
// window to the front.

import { useEffect, useRef } from 'react';
import { host } from '../bridge/host';
import type { ProjectIndex } from './projectIndex';
import { useTreeReading } from './treeReadingContext';
import { observeTree, type OutcomeWatch } from './taskOutcomes';
import { NotificationGrouper } from './taskNotificationGroups';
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
  const grouper = useRef<NotificationGrouper | null>(null);
  const reading = useTreeReading();
  useEffect(() => {
    const current = new NotificationGrouper((notification) => {
      // A desktop without a notification service shows nothing; the host logs why.
      host()
        .notifications.post(notification)
        .catch(logFailure('A desktop notification was not shown'));
    });
    grouper.current = current;
    // What still waits is told at once rather than lost with the page.
    return () => current.flush();
  }, []);
  useEffect(() => {
    const seen = observeTree(watch.current, scope, index?.tree, fetchedAt, Date.now(), reading);
    watch.current = seen.watch;
    grouper.current?.add(seen.finished);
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
