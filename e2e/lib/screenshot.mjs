// Whole-screen captures for looking at what a change did.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

/**
 * Captures the whole screen once it has settled: on a slow machine the page's frames reach the
 * screen a second or more after the page has them, and dialogs fade in. Settled means three
 * equal captures in a row, 600 ms apart.
 */
export async function settledShot(out, name) {
  let last = null;
  let same = 0;
  for (let i = 0; i < 20 && same < 2; i += 1) {
    await delay(600);
    const frame = execFileSync('import', ['-window', 'root', 'png:-']);
    same = last !== null && frame.equals(last) ? same + 1 : 0;
    last = frame;
  }
  writeFileSync(path.join(out, `${name}.png`), last);
  console.log(`${name}.png`);
}

