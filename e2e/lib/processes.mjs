// Processes as /proc shows them: the tree below a pid, and whether one still runs.
import { readFileSync, readdirSync } from 'node:fs';

/**
 * The fields of /proc/<pid>/stat after the command name (state, ppid, …), or null for a process
 * that has gone. The command name may hold ")" and spaces, so the fields start after the last ")".
 */
function statFields(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

/** Whether `pid` is a process that has not ended (an unreaped one has). */
export function isRunning(pid) {
  const fields = statFields(pid);
  return fields !== null && fields[0] !== 'Z';
}

/** The pid and every descendant pid of `root`. */
export function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const fields = statFields(entry);
    if (fields === null) continue; // the process ended meanwhile
    const ppid = Number(fields[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(entry));
  }
  const tree = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}
