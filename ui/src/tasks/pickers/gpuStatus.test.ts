import { describe, expect, it } from 'vitest';
import {
  chosenGpusText,
  gpuFigures,
  type GpuRecord,
  gpuTitle,
  MAX_GPU_STATUS_CHARS,
  MAX_GPUS,
  readGpuStatus,
  toggleGpu,
} from './gpuStatus';

/** One GPU as the tool writes it, with the fields the picker does not read. */
function fileGpu(index: number, changes: Record<string, unknown> = {}) {
  return {
    index,
    uuid: `GPU-${index}`,
    name: 'NVIDIA A100-SXM4-80GB',
    'temperature.gpu': 37,
    'fan.speed': null,
    'utilization.gpu': 12,
    'power.draw': 65,
    'memory.used': 1024,
    'memory.total': 81920,
    processes: [],
    ...changes,
  };
}

const statusText = (gpus: unknown[], extra: Record<string, unknown> = {}) =>
  JSON.stringify({ hostname: 'gpu1', driver_version: '535', ...extra, gpus });

const record = (index: number, changes: Partial<GpuRecord> = {}): GpuRecord => ({
  index,
  uuid: `GPU-${index}`,
  name: 'NVIDIA A100-SXM4-80GB',
  temperature: 37,
  utilization: 12,
  memoryUsed: 1024,
  memoryTotal: 81920,
  ...changes,
});

describe('readGpuStatus accepts', () => {
  it.each([
    { title: 'two GPUs', text: statusText([fileGpu(0), fileGpu(1)]), gpus: [record(0), record(1)] },
    { title: 'no GPUs', text: statusText([]), gpus: [] },
    {
      title: 'figures the tool could not read',
      text: statusText([fileGpu(3, { 'temperature.gpu': null, 'utilization.gpu': null })]),
      gpus: [record(3, { temperature: null, utilization: null })],
    },
    {
      title: 'surrounding white space',
      text: `\n  ${statusText([fileGpu(0)])}\n`,
      gpus: [record(0)],
    },
  ])('$title', ({ text, gpus }) => {
    expect(readGpuStatus(text)).toEqual({ ok: true, gpus });
  });
});

describe('readGpuStatus refuses', () => {
  it.each([
    { title: 'an empty file', text: '', reason: /is empty/ },
    { title: 'white space only', text: ' \n', reason: /is empty/ },
    { title: 'half a file', text: statusText([fileGpu(0)]).slice(0, 40), reason: /not JSON/ },
    { title: 'a shell message', text: 'bash: gpustat: command not found', reason: /not JSON/ },
    { title: 'JSON without gpus', text: '{"hostname": "x"}', reason: /gpus/ },
    { title: 'a list at the top', text: '[]', reason: /not a GPU status/ },
    {
      title: 'a GPU without index',
      text: statusText([fileGpu(0, { index: undefined })]),
      reason: /gpus\.0\.index/,
    },
    { title: 'a negative index', text: statusText([fileGpu(-1)]), reason: /gpus\.0\.index/ },
    { title: 'a fractional index', text: statusText([fileGpu(1.5)]), reason: /gpus\.0\.index/ },
    {
      title: 'an index given as text',
      text: statusText([fileGpu(0, { index: '0' })]),
      reason: /index/,
    },
    {
      title: 'a name that is not text',
      text: statusText([fileGpu(0, { name: 7 })]),
      reason: /name/,
    },
    {
      title: 'an overlong name',
      text: statusText([fileGpu(0, { name: 'x'.repeat(201) })]),
      reason: /name/,
    },
    {
      title: 'a temperature given as text',
      text: statusText([fileGpu(0, { 'temperature.gpu': '37' })]),
      reason: /temperature\.gpu/,
    },
    {
      title: 'an endless figure',
      text: statusText([fileGpu(0)]).replace('"memory.total":81920', '"memory.total":1e999'),
      reason: /memory\.total/,
    },
    { title: 'an index twice', text: statusText([fileGpu(0), fileGpu(0)]), reason: /twice/ },
    {
      title: 'more GPUs than a server holds',
      text: statusText(Array.from({ length: MAX_GPUS + 1 }, (_, index) => fileGpu(index))),
      reason: /gpus/,
    },
    {
      title: 'an oversized file, unread',
      text: statusText([fileGpu(0)], { pad: 'x'.repeat(MAX_GPU_STATUS_CHARS) }),
      reason: /larger than/,
    },
  ])('$title', ({ text, reason }) => {
    const result = readGpuStatus(text);
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.reason).toMatch(reason);
  });
});

describe('readGpuStatus words the failed check of a file it refuses', () => {
  const file = (gpus: unknown) => JSON.stringify({ gpus });
  it.each([
    { text: '[]', where: 'top', words: 'Invalid input: expected object, received array' },
    {
      text: '{"gpus": "none"}',
      where: 'gpus',
      words: 'Invalid input: expected array, received string',
    },
    {
      text: file([fileGpu(0, { index: '0' })]),
      where: 'gpus.0.index',
      words: 'Invalid input: expected number, received string',
    },
    {
      text: file([fileGpu(1.5)]),
      where: 'gpus.0.index',
      words: 'Invalid input: expected int, received number',
    },
    {
      text: file([fileGpu(-1)]),
      where: 'gpus.0.index',
      words: 'Too small: expected number to be >=0',
    },
    {
      text: file([fileGpu(0, { name: 'x'.repeat(201) })]),
      where: 'gpus.0.name',
      words: 'Too big: expected string to have <=200 characters',
    },
    {
      text: file([fileGpu(0)]).replace('"memory.total":81920', '"memory.total":1e999'),
      where: 'gpus.0.memory.total',
      words: 'Invalid input: expected number, received Infinity',
    },
    {
      text: file(Array.from({ length: MAX_GPUS + 1 }, (_, index) => fileGpu(index))),
      where: 'gpus',
      words: `Too big: expected array to have <=${MAX_GPUS} items`,
    },
  ])('$where: $words', ({ text, where, words }) => {
    expect(readGpuStatus(text)).toEqual({
      ok: false,
      reason: `gpustat.json is not a GPU status (${where}: ${words}).`,
    });
  });
});

describe('a GPU row', () => {
  it.each([
    {
      gpu: record(0, { name: 'A100' }),
      title: '[0] A100',
      figures: ['37°C', '12%', '1024 / 81920MB'],
    },
    {
      gpu: record(2, { temperature: null, utilization: 0, memoryUsed: null }),
      title: '[2] NVIDIA A100-SXM4-80GB',
      figures: ['N/A°C', '0%', 'N/A / 81920MB'],
    },
  ])('$title', ({ gpu, title, figures }) => {
    expect(gpuTitle(gpu)).toBe(title);
    expect(gpuFigures(gpu)).toEqual(figures);
  });
});

describe('choosing GPUs', () => {
  it.each([
    { chosen: [], click: '1', after: ['1'], text: '1' },
    { chosen: ['1'], click: '0', after: ['1', '0'], text: '1, 0' },
    { chosen: ['1', '0'], click: '1', after: ['0'], text: '0' },
    { chosen: ['0', '2'], click: '3', after: ['0', '2', '3'], text: '0, 2, 3' },
    { chosen: ['5'], click: '5', after: [], text: '' },
  ])('$chosen, click $click', ({ chosen, click, after, text }) => {
    expect(toggleGpu(chosen, click)).toEqual(after);
    expect(chosenGpusText(after)).toBe(text);
  });
});
