import { describe, expect, it } from 'vitest';
import {
  type GpuListEvent,
  gpuListAfter,
  type GpuListState,
  gpuProblems,
  initialGpuList,
} from './gpuList';
import type { GpuRecord } from './gpuStatus';

const gpu: GpuRecord = {
  index: 0,
  uuid: 'GPU-0',
  name: 'A100',
  temperature: 30,
  utilization: 0,
  memoryUsed: 4,
  memoryTotal: 81920,
};
const failed: GpuListEvent = { type: 'readFailed', reason: 'gpustat.json is empty.' };
const read: GpuListEvent = { type: 'read', gpus: [gpu] };

function after(events: GpuListEvent[], from: GpuListState = initialGpuList): GpuListState {
  return events.reduce(gpuListAfter, from);
}

describe('gpuListAfter', () => {
  it.each([
    { title: 'nothing yet: not read', events: [], gpus: null, problem: null },
    { title: 'a read lists the GPUs', events: [read], gpus: [gpu], problem: null },
    { title: 'two failures still wait', events: [failed, failed], gpus: null, problem: null },
    {
      title: 'three failures in a row: none found',
      events: [failed, failed, failed],
      gpus: [],
      problem: gpuProblems.unreadable('gpustat.json is empty.'),
    },
    {
      title: 'a read between failures starts the count again',
      events: [failed, failed, read, failed, failed],
      gpus: [gpu],
      problem: null,
    },
    {
      title: 'three failures hide GPUs read before',
      events: [read, failed, failed, failed],
      gpus: [],
      problem: gpuProblems.unreadable('gpustat.json is empty.'),
    },
    {
      title: 'a read after none found lists them again',
      events: [failed, failed, failed, read],
      gpus: [gpu],
      problem: null,
    },
    {
      title: 'an error in the output: none found',
      events: [read, { type: 'errorOutput' }],
      gpus: [],
      problem: gpuProblems.errorOutput,
    },
    {
      title: 'no terminal: none found, with the reason',
      events: [{ type: 'terminalFailed', reason: 'status 403' }],
      gpus: [],
      problem: gpuProblems.terminal('status 403'),
    },
    {
      title: 'no status in time: none found',
      events: [{ type: 'noAnswer' }],
      gpus: [],
      problem: gpuProblems.noAnswer,
    },
    {
      title: 'a late deadline keeps a read list',
      events: [read, { type: 'noAnswer' }],
      gpus: [gpu],
      problem: null,
    },
  ] satisfies {
    title: string;
    events: GpuListEvent[];
    gpus: GpuRecord[] | null;
    problem: string | null;
  }[])('$title', ({ events, gpus, problem }) => {
    const state = after(events);
    expect(state.gpus).toEqual(gpus);
    expect(state.problem).toBe(problem);
  });
});
