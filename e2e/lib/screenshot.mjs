// Whole-screen captures for looking at what a change did, taken from the display server itself:
// the X server's root window, or under Wayland the compositor's own capture (weston's
// screenshooter, which scripts/with-wayland.sh enables).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

/** True when the tests run on a Wayland compositor with no X display. */
export const onWayland = () => Boolean(process.env.WAYLAND_DISPLAY) && !process.env.DISPLAY;

/** The whole screen now, as PNG bytes. */
export function captureScreen() {
  if (!onWayland()) return execFileSync('import', ['-window', 'root', 'png:-']);
  // The screenshooter writes a time-stamped file into its working folder.
  const folder = mkdtempSync(path.join(tmpdir(), 'halyard-capture-'));
  try {
    execFileSync('weston-screenshooter', [], { cwd: folder, timeout: 20000 });
    const [file] = readdirSync(folder).filter((name) => name.endsWith('.png'));
    if (!file) throw new Error('weston-screenshooter wrote no capture');
    return readFileSync(path.join(folder, file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/**
 * Captures the whole screen once it has settled: on a slow machine the page's frames reach the
 * screen a second or more after the page has them, and dialogs fade in. Settled means three
 * equal captures in a row, 600 ms apart.
 */
export async function settledShot(out, name) {
  const frame = await settledCapture();
  writeFileSync(path.join(out, `${name}.png`), frame);
  console.log(`${name}.png`);
}

/** The screen's PNG once three captures in a row, 600 ms apart, came out equal. */
export async function settledCapture() {
  let last = null;
  let same = 0;
  for (let i = 0; i < 20 && same < 2; i += 1) {
    await delay(600);
    const frame = captureScreen();
    same = last !== null && frame.equals(last) ? same + 1 : 0;
    last = frame;
  }
  return last;
}

/** With HALYARD_SCREENSHOTS set to a folder, keeps the settled screen there as `name`.png. */
export async function shotIfAsked(name) {
  if (process.env.HALYARD_SCREENSHOTS) await settledShot(process.env.HALYARD_SCREENSHOTS, name);
}
