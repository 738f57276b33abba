import { describe, expect, it } from 'vitest';
import { parallelLimit } from './parallelLimit';

describe('parallelLimit', () => {
  it('starts waiting tasks in order as slots free, and an abort rejects those still waiting', async () => {
    const controller = new AbortController();
    const run = parallelLimit(2, controller.signal);
    const started: number[] = [];
    const finishers: Array<() => void> = [];
    const task = (n: number) => () => {
      started.push(n);
      return new Promise<number>((resolve) => finishers.push(() => resolve(n)));
    };
    const results = [1, 2, 3, 4, 5].map((n) => run(task(n)));
    await Promise.resolve();
    expect(started).toEqual([1, 2]);
    finishers[1]();
    await expect(results[1]).resolves.toBe(2);
    await Promise.resolve();
    expect(started).toEqual([1, 2, 3]);
    const reason = new Error('superseded');
    controller.abort(reason);
    await expect(results[3]).rejects.toBe(reason);
    await expect(results[4]).rejects.toBe(reason);
    finishers[0]();
    finishers[2]();
    await expect(Promise.all([results[0], results[2]])).resolves.toEqual([1, 3]);
    expect(started).toEqual([1, 2, 3]);
    await expect(run(task(6))).rejects.toBe(reason);
  });
});
