// What the download dialog offers: the model's ONNX file and the files of its finished
// conversions, each a path on the server, and where each one is saved.

import type { ContentsEntry } from '../../workspace/contentsEntry';
import type { FolderRecord } from '../../workspace/selection';
import { conversionTexts } from './resultRows';

export interface DownloadOption {
  /** The file's name; for a converted file also its target device and data type. */
  label: string;
  /** The file's path below the server's root. */
  value: string;
}

function lastSegment(path: string): string {
  return path.split('/').pop() ?? '';
}

/** The first file of the model folder's listing whose last dot-separated part is "onnx". */
export function modelFileOption(children: ContentsEntry[]): DownloadOption | null {
  const file = children.find(
    (child) => child.type !== 'directory' && child.name.split('.').pop() === 'onnx',
  );
  return file ? { label: file.name, value: file.path } : null;
}

/** "model.trt · Jetson Orin 8.6 · FP16": what tells the files of two conversions apart. */
function convertedLabel(record: FolderRecord, value: string): string {
  const { targetDevice, dataType } = conversionTexts(record);
  return [lastSegment(value), targetDevice.trim(), dataType.trim()]
    .filter((part) => part !== '')
    .join(' · ');
}

/**
 * One option per completed conversion: its `converted_model_path` ("/", root folder, project,
 * group, model, "Converted", conversion, file) below the root folder, labelled with the file name,
 * target device and data type. Conversions alike in all three also name their folder.
 */
export function convertedOptions(convertInfo: FolderRecord[] | undefined): DownloadOption[] {
  const options = (convertInfo ?? []).flatMap((record) => {
    const path = record.converted_model_path;
    if (record.status !== 'completed' || !path) return [];
    const value = path.split('/').slice(2).join('/');
    return value === '' ? [] : [{ label: convertedLabel(record, value), value, record }];
  });
  const counts = new Map<string, number>();
  for (const { label } of options) counts.set(label, (counts.get(label) ?? 0) + 1);
  return options.map(({ label, value, record }) => ({
    label: (counts.get(label) ?? 0) > 1 ? `${label} (${lastSegment(record.path)})` : label,
    value,
  }));
}

/** Whether every offered option is checked; false when nothing is offered. */
export function allChecked(offered: DownloadOption[], checked: ReadonlySet<string>): boolean {
  return offered.length > 0 && offered.every((option) => checked.has(option.value));
}

/** "All": unchecks everything when all are checked, else checks all. */
export function toggleAll(offered: DownloadOption[], checked: ReadonlySet<string>): Set<string> {
  return allChecked(offered, checked) ? new Set() : new Set(offered.map((option) => option.value));
}

/** The file name a download is saved under in the downloads folder (the host adds "_1"…). */
export function downloadFileName(value: string): string {
  return lastSegment(value);
}

/** "12.3 MB", "512 B": a byte count for people. */
export function byteText(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return unit === 0 ? `${bytes} B` : `${value.toFixed(1)} ${units[unit]}`;
}
