import { describe, expect, it } from 'vitest';
import {
  type CycleEffect,
  type CycleEvent,
  type CyclePhase,
  type CycleState,
  gpuCycleAfter,
  initialCycle,
  REOPEN_LIMIT,
} from './gpuCycleState';
import { FAILED_READS_LIMIT, gpuProblems } from './gpuList';
import type { GpuRecord, GpuStatusRead } from './gpuStatus';

const gpu: GpuRecord = {
  index: 0,
  uuid: 'GPU-0',
  name: 'A100',
  temperature: 30,
  utilization: 0,
  memoryUsed: 4,
  memoryTotal: 81920,
};

/** A cycle on its second terminal, three reads issued, none applied yet. */
const querying: CycleState = {
  ...initialCycle,
  phase: 'querying',
  terminal: 2,
  opensWithoutStatus: 1,
  commandTyped: true,
  readsIssued: 3,
};
const at = (phase: CyclePhase, more: Partial<CycleState> = {}): CycleState => ({
  ...querying,
  phase,
  ...more,
});
const good: GpuStatusRead = { ok: true, gpus: [gpu] };
const badReason = 'gpustat.json is empty.';
const bad: GpuStatusRead = { ok: false, reason: badReason };
const readEnded = (order: number, result: GpuStatusRead, telling = true) =>
  ({ type: 'readEnded', terminal: 2, order, telling, result }) as const;
const types = (effects: CycleEffect[]) => effects.map((effect) => effect.type);

describe('gpuCycleAfter: which events each phase takes', () => {
  const lifecycle: {
    from: CycleState;
    event: CycleEvent;
    phase: CyclePhase;
    effects: CycleEffect['type'][];
  }[] = [
    { from: initialCycle, event: { type: 'start' }, phase: 'opening', effects: ['open'] },
    { from: at('querying'), event: { type: 'start' }, phase: 'querying', effects: [] },
    { from: at('openFailed'), event: { type: 'retry' }, phase: 'opening', effects: ['open'] },
    { from: at('gaveUp'), event: { type: 'retry' }, phase: 'opening', effects: ['open'] },
    // A terminal that exists, is being made, or printed an error is not replaced by a retry.
    { from: at('opening'), event: { type: 'retry' }, phase: 'opening', effects: [] },
    { from: at('querying'), event: { type: 'retry' }, phase: 'querying', effects: [] },
    { from: at('errorSeen'), event: { type: 'retry' }, phase: 'errorSeen', effects: [] },
    { from: at('stopped'), event: { type: 'retry' }, phase: 'stopped', effects: [] },
    {
      from: at('opening'),
      event: { type: 'ready', terminal: 2 },
      phase: 'querying',
      effects: ['startTicks'],
    },
    { from: at('querying'), event: { type: 'tick' }, phase: 'querying', effects: ['typeQuery'] },
    { from: at('opening'), event: { type: 'tick' }, phase: 'opening', effects: [] },
    {
      from: at('querying'),
      event: { type: 'frame', terminal: 2, text: 'Error on calling nvidia-smi' },
      phase: 'errorSeen',
      effects: ['stopTicks', 'deleteStatusFile'],
    },
    {
      from: at('querying'),
      event: { type: 'lost', terminal: 2, reason: 'its socket closed (1006).' },
      phase: 'opening',
      effects: ['warn', 'stopTicks', 'closeTerminal', 'open'],
    },
    {
      from: at('opening'),
      event: { type: 'openFailed', terminal: 2, reason: 'Forbidden' },
      phase: 'openFailed',
      effects: ['clearDeadline', 'warn'],
    },
    {
      from: at('querying'),
      event: { type: 'stop' },
      phase: 'stopped',
      effects: ['stopTicks', 'clearDeadline', 'closeTerminal'],
    },
    // What an earlier terminal, or one given up, still says does nothing.
    {
      from: at('querying'),
      event: { type: 'lost', terminal: 1, reason: 'old' },
      phase: 'querying',
      effects: [],
    },
    {
      from: at('querying'),
      event: { type: 'frame', terminal: 1, text: 'Error' },
      phase: 'querying',
      effects: [],
    },
    {
      from: at('errorSeen'),
      event: { type: 'lost', terminal: 2, reason: 'x' },
      phase: 'errorSeen',
      effects: [],
    },
    {
      from: at('stopped'),
      event: { type: 'frame', terminal: 2, text: 'x' },
      phase: 'stopped',
      effects: [],
    },
    {
      from: at('stopped'),
      event: { type: 'openFailed', terminal: 2, reason: 'x' },
      phase: 'stopped',
      effects: [],
    },
  ];

  it.each(lifecycle)(
    '$from.phase + $event.type -> $phase, $effects',
    ({ from, event, phase, effects }) => {
      const step = gpuCycleAfter(from, event);
      expect(step.state.phase).toBe(phase);
      expect(types(step.effects)).toEqual(effects);
    },
  );

  it('numbers every terminal it opens, so that the events of the one before are told apart', () => {
    const started = gpuCycleAfter(initialCycle, { type: 'start' });
    expect(started.effects).toEqual([{ type: 'open', terminal: 1 }]);
    const ready = gpuCycleAfter(started.state, { type: 'ready', terminal: 1 }).state;
    const reopened = gpuCycleAfter(ready, { type: 'lost', terminal: 1, reason: 'gone' });
    expect(reopened.effects).toContainEqual({ type: 'open', terminal: 2 });
    expect(reopened.state).toMatchObject({ terminal: 2, opensWithoutStatus: 2 });
  });
});

describe('gpuCycleAfter: terminals that keep closing', () => {
  it(`gives up after ${REOPEN_LIMIT} terminals without a status, and a retry starts the count again`, () => {
    let state = gpuCycleAfter(initialCycle, { type: 'start' }).state;
    const opened: number[] = [state.terminal];
    for (;;) {
      const step = gpuCycleAfter(state, { type: 'lost', terminal: state.terminal, reason: 'x' });
      state = step.state;
      if (state.phase !== 'opening') break;
      opened.push(state.terminal);
    }
    expect(opened).toEqual([1, 2, 3]);
    expect(state.phase).toBe('gaveUp');
    expect(state.list).toEqual({
      gpus: [],
      failedReads: 0,
      problem: gpuProblems.terminal('its terminals keep closing.'),
    });
    const retried = gpuCycleAfter(state, { type: 'retry' }).state;
    expect(retried).toMatchObject({ phase: 'opening', terminal: 4, opensWithoutStatus: 1 });
  });

  it('counts again from a status read: a terminal that once answered may close often', () => {
    const flaky = at('querying', { opensWithoutStatus: REOPEN_LIMIT });
    const read = gpuCycleAfter(flaky, readEnded(1, good)).state;
    expect(read.opensWithoutStatus).toBe(0);
    expect(gpuCycleAfter(read, { type: 'lost', terminal: 2, reason: 'x' }).state.phase).toBe(
      'opening',
    );
    expect(gpuCycleAfter(flaky, { type: 'lost', terminal: 2, reason: 'x' }).state.phase).toBe(
      'gaveUp',
    );
  });
});

describe('gpuCycleAfter: frames and status reads', () => {
  it('reads the status file on every frame, in order, telling whether a command was typed', () => {
    const opening = at('opening', { commandTyped: false });
    const first = gpuCycleAfter(opening, { type: 'frame', terminal: 2, text: '$ ' });
    expect(first.effects).toEqual([{ type: 'read', terminal: 2, order: 4, telling: false }]);
    const ticked = gpuCycleAfter({ ...first.state, phase: 'querying' }, { type: 'tick' }).state;
    const second = gpuCycleAfter(ticked, { type: 'frame', terminal: 2, text: 'x' });
    expect(second.effects).toEqual([{ type: 'read', terminal: 2, order: 5, telling: true }]);
  });

  it('lets a newer read stand over an older one that ends later', () => {
    const newer = gpuCycleAfter(querying, readEnded(3, good)).state;
    const older = gpuCycleAfter(newer, readEnded(2, { ok: true, gpus: [] }));
    expect(older.state.list.gpus).toEqual([gpu]);
    expect(gpuCycleAfter(newer, readEnded(2, bad)).state).toBe(newer);
  });

  it(`shows the list empty after ${FAILED_READS_LIMIT} failed reads in a row that count`, () => {
    let state = querying;
    for (let order = 1; order <= FAILED_READS_LIMIT; order += 1) {
      const step = gpuCycleAfter(state, readEnded(order, bad));
      expect(types(step.effects)).toEqual(['warn']);
      state = step.state;
    }
    expect(state.list).toEqual({
      gpus: [],
      failedReads: FAILED_READS_LIMIT,
      problem: gpuProblems.unreadable(badReason),
    });
  });

  it('counts no failed read made before a status command was typed, but still warns', () => {
    const step = gpuCycleAfter(querying, readEnded(1, bad, false));
    expect(step.state).toBe(querying);
    expect(step.effects).toEqual([
      { type: 'warn', message: `gpu data is not valid: ${badReason}` },
    ]);
  });

  it('shows the error the status command printed, and reads of it no more', () => {
    const step = gpuCycleAfter(querying, { type: 'frame', terminal: 2, text: '\r\nError: no GPU' });
    expect(step.state.list.problem).toBe(gpuProblems.errorOutput);
    expect(gpuCycleAfter(step.state, readEnded(4, good)).state).toBe(step.state);
  });

  it('hears an error the terminal cut across frames, and forgets the output of a lost terminal', () => {
    const frames = (from: CycleState, texts: string[], terminal = 2) =>
      texts.reduce(
        (state, text) => gpuCycleAfter(state, { type: 'frame', terminal, text }).state,
        from,
      );
    expect(frames(querying, ['\r\nEr', 'r', 'or: no GPU']).phase).toBe('errorSeen');
    const cutOff = frames(querying, ['\r\nErr']);
    expect(cutOff.phase).toBe('querying');
    const reopened = gpuCycleAfter(cutOff, { type: 'lost', terminal: 2, reason: 'x' }).state;
    expect(frames(reopened, ['or'], 3).phase).toBe('opening');
  });

  it('gives "no answer" only while nothing was read, and not once stopped', () => {
    const waiting = gpuCycleAfter(querying, { type: 'noAnswer' }).state;
    expect(waiting.list.problem).toBe(gpuProblems.noAnswer);
    const read = gpuCycleAfter(querying, readEnded(1, good)).state;
    expect(gpuCycleAfter(read, { type: 'noAnswer' }).state.list).toBe(read.list);
    expect(gpuCycleAfter(at('stopped'), { type: 'noAnswer' }).state.list).toBe(querying.list);
  });
});
