// What the GPU picker reads from the server's status file and what it shows of it. The file is
// written by a tool outside the app, so it is read with a bounded, checked reader.

import { z } from 'zod/mini';

/** The file the status command writes in the terminal's folder, the server's root. */
export const GPU_STATUS_FILE = 'gpustat.json';

/** Larger files are refused unread: a few GPUs with their processes take some kilobytes. */
export const MAX_GPU_STATUS_CHARS = 1_000_000;
export const MAX_GPUS = 64;
const MAX_TEXT_CHARS = 200;

export interface GpuRecord {
  index: number;
  uuid: string;
  name: string;
  /** °C; null when the tool could not read it. */
  temperature: number | null;
  /** %; null when the tool could not read it. */
  utilization: number | null;
  /** MB. */
  memoryUsed: number | null;
  memoryTotal: number | null;
}

const figure = z.nullable(z.number().check(z.nonnegative()));

const gpuFields = z.object({
  index: z.number().check(z.int(), z.nonnegative()),
  uuid: z.string().check(z.maxLength(MAX_TEXT_CHARS)),
  name: z.string().check(z.maxLength(MAX_TEXT_CHARS)),
  'temperature.gpu': figure,
  'utilization.gpu': figure,
  'memory.used': figure,
  'memory.total': figure,
});

const statusFile = z.object({ gpus: z.array(gpuFields).check(z.maxLength(MAX_GPUS)) });

// The picker shows why a file was refused, with the wording of the failed check ("Too big:
// expected string to have <=200 characters"); only this reader needs those words, so the
// English messages are loaded here rather than for every schema of the app.
const statusFileMessages = { error: z.locales.en().localeError };

export type GpuStatusRead = { ok: true; gpus: GpuRecord[] } | { ok: false; reason: string };

function refuse(reason: string): GpuStatusRead {
  return { ok: false, reason };
}

/** The GPUs listed in the status file's text, or why the text is not a usable status. */
export function readGpuStatus(text: string): GpuStatusRead {
  if (text.length > MAX_GPU_STATUS_CHARS) {
    return refuse(`${GPU_STATUS_FILE} is larger than ${MAX_GPU_STATUS_CHARS} characters.`);
  }
  if (text.trim() === '') return refuse(`${GPU_STATUS_FILE} is empty.`);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return refuse(`${GPU_STATUS_FILE} is not JSON.`);
  }
  const checked = statusFile.safeParse(parsed, statusFileMessages);
  if (!checked.success) {
    const issue = checked.error.issues[0];
    const where = issue.path.join('.');
    return refuse(`${GPU_STATUS_FILE} is not a GPU status (${where || 'top'}: ${issue.message}).`);
  }
  const gpus = checked.data.gpus.map((gpu): GpuRecord => ({
    index: gpu.index,
    uuid: gpu.uuid,
    name: gpu.name,
    temperature: gpu['temperature.gpu'],
    utilization: gpu['utilization.gpu'],
    memoryUsed: gpu['memory.used'],
    memoryTotal: gpu['memory.total'],
  }));
  if (new Set(gpus.map((gpu) => gpu.index)).size !== gpus.length) {
    return refuse(`${GPU_STATUS_FILE} lists a GPU index twice.`);
  }
  return { ok: true, gpus };
}

/** How a chosen GPU is held by the form: the text of its index. */
export function gpuKey(gpu: GpuRecord): string {
  return String(gpu.index);
}

/** The first line of a GPU's row, e.g. "[0] A100". */
export function gpuTitle(gpu: GpuRecord): string {
  return `[${gpu.index}] ${gpu.name}`;
}

const shownFigure = (value: number | null) => (value === null ? 'N/A' : String(value));

/** The second line of a GPU's row: temperature, utilisation and memory. */
export function gpuFigures(gpu: GpuRecord): [string, string, string] {
  return [
    `${shownFigure(gpu.temperature)}°C`,
    `${shownFigure(gpu.utilization)}%`,
    `${shownFigure(gpu.memoryUsed)} / ${shownFigure(gpu.memoryTotal)}MB`,
  ];
}

/** Clicking a GPU: removed when chosen, otherwise added at the end. */
export function toggleGpu(chosen: readonly string[], key: string): string[] {
  return chosen.includes(key) ? chosen.filter((item) => item !== key) : [...chosen, key];
}

/** What the picker's box reads: the chosen indices in the order chosen. */
export function chosenGpusText(chosen: readonly string[]): string {
  return chosen.join(', ');
}
