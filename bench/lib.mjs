// Shared helpers of the benchmarks: process trees, memory, statistics.
import { readFileSync } from 'node:fs';
import { processTree } from '../e2e/lib/processes.mjs';

export { processTree };

/**
 * Proportional set size in MiB (shared pages split between processes) of `root` and its
 * descendants, or of `root` alone with `shallow`.
 */
export function treePssMiB(root, { shallow = false } = {}) {
  let kib = 0;
  for (const pid of shallow ? [root] : processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kib += Number(rollup.match(/^Pss:\s+(\d+) kB/m)[1]);
    } catch {
      // gone, or a process of another user
    }
  }
  return kib / 1024;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((c, i) => String(c).padEnd(widths[i])).join('  ')).join('\n');
}
