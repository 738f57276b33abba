import { describe, expect, it } from 'vitest';
import { nextSnapshotStep } from './snapshotTerminalUse';

const IDLE = 120_000;
const LIMIT = 30_000;

describe('the next run of the snapshot', () => {
  it.each([
    { case: 'no terminal yet', terminal: null, after: 0, step: 'fresh' },
    { case: 'a poll after 30 s', terminal: { serving: true }, after: 30_000, step: 'request' },
    { case: 'a shell at its prompt', terminal: { serving: false }, after: 1_000, step: 'start' },
    { case: 'just within the time', terminal: { serving: true }, after: 89_999, step: 'request' },
    // From here a line could arrive as the program ends: a new terminal takes it.
    {
      case: 'a run limit before the end',
      terminal: { serving: true },
      after: 90_000,
      step: 'fresh',
    },
    { case: 'as the idle time ends', terminal: { serving: true }, after: 120_000, step: 'fresh' },
    { case: 'long after it', terminal: { serving: false }, after: 600_000, step: 'fresh' },
  ])('$case: $step', ({ terminal, after, step }) => {
    const typedAt = 5_000;
    const held = terminal === null ? null : { ...terminal, typedAt };
    expect(nextSnapshotStep(held, typedAt + after, IDLE, LIMIT)).toBe(step);
  });

  it('never types into a terminal whose idle time is no longer than a run may take', () => {
    expect(nextSnapshotStep({ serving: true, typedAt: 0 }, 0, 3_000, LIMIT)).toBe('fresh');
  });
});
