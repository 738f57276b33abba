// What the model tree shows of each model folder: its status and the state of its latest
// conversion and benchmark.

import type { ContentsEntry } from './contentsEntry';
import {
  type Children,
  childNamed,
  childrenOf,
  newestOf,
  readFirstBenchmarkStatus,
  readResultStatus,
} from './folderReading';
import { memo, type TreeReading } from './treeReading';
import { BENCHMARK_FILE, CONVERTED } from '../shared/vocabulary';

export interface ConversionSummary {
  convertStatus: string | null;
  benchmarkStatus: string | null;
}

export interface ModelFolderSummary extends ConversionSummary {
  /** Absent when the folder has no "metadata.json" or it names no status. */
  status?: string;
  created?: string | null;
}

/** The `status` of the folder's "metadata.json". */
export function modelStatus(children: Children, reading: TreeReading): string | undefined {
  return readResultStatus(children, reading);
}

function latestConvertStatus(conversions: ContentsEntry[], reading: TreeReading): string | null {
  const latest = newestOf(conversions);
  return (latest && modelStatus(latest.content, reading)) ?? null;
}

function latestBenchmarkStatus(
  children: ContentsEntry[],
  conversions: ContentsEntry[],
  reading: TreeReading,
): string | null {
  const candidates = conversions.filter((folder) =>
    childNamed(folder.content, BENCHMARK_FILE, reading),
  );
  const ownFile = childNamed(children, BENCHMARK_FILE, reading);
  if (ownFile) candidates.push(ownFile);
  const latest = newestOf(candidates);
  if (!latest) return null;
  const folder = latest === ownFile ? children : latest.content;
  return readFirstBenchmarkStatus(folder, reading) ?? null;
}

/**
 * The status of the newest conversion, and the first status of the newest benchmark file among
 * the conversions' and the model's own.
 */
export function summarizeModelFolder(children: Children, reading: TreeReading): ConversionSummary {
  if (!Array.isArray(children)) return { convertStatus: null, benchmarkStatus: null };
  const conversions = childrenOf(childNamed(children, CONVERTED, reading)) ?? [];
  return {
    convertStatus: latestConvertStatus(conversions, reading),
    benchmarkStatus: latestBenchmarkStatus(children, conversions, reading),
  };
}

// Remembered per folder entry (and its children and date), so that a poll that left a folder as
// it was does not summarise it again.
const summaries = memo<
  ContentsEntry,
  { content: Children; created: ContentsEntry['created']; summary: ModelFolderSummary }
>('summaries');

/** Everything the tree shows of one model folder entry. */
export function modelFolderSummary(
  folder: ContentsEntry,
  reading: TreeReading,
): ModelFolderSummary {
  const { content, created } = folder;
  const cached = reading.recall(summaries, folder);
  if (cached && cached.content === content && cached.created === created) {
    return { ...cached.summary };
  }
  const status = modelStatus(content, reading);
  const summary: ModelFolderSummary = {
    ...(status === undefined ? {} : { status }),
    ...summarizeModelFolder(content, reading),
    created,
  };
  reading.keep(summaries, folder, { content, created, summary });
  return { ...summary };
}
