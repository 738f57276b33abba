/** Runs a task once one of the limit's slots is free. */
export type LimitedRun = <T>(task: () => Promise<T>) => Promise<T>;

/**
 * At most `slots` tasks at once, the others started in the order they asked. A finished task hands
 * its slot straight to the next one waiting, so the limit holds however calls interleave. Once
 * `signal` aborts, the tasks still waiting reject with its reason and start nothing.
 */
export function parallelLimit(slots: number, signal: AbortSignal): LimitedRun {
  let running = 0;
  const waiting: Array<{ start: () => void; giveUp: (reason: unknown) => void }> = [];
  signal.addEventListener(
    'abort',
    () => {
      for (const waiter of waiting.splice(0)) waiter.giveUp(signal.reason);
    },
    { once: true },
  );

  function release() {
    const next = waiting.shift();
    if (next) next.start();
    else running -= 1;
  }

  function slot(): Promise<void> {
    if (signal.aborted) return Promise.reject(signal.reason as Error);
    if (running < slots) {
      running += 1;
      return Promise.resolve();
    }
    return new Promise((start, giveUp) => waiting.push({ start, giveUp }));
  }

  return async (task) => {
    await slot();
    try {
      return await task();
    } finally {
      release();
    }
  };
}
