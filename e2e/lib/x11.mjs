// Reads the real X11 windows of the display (what a user would see), through xdotool and wmctrl.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Ids of visible top-level windows whose title matches the regular expression `title`. */
export async function visibleWindows(title) {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', title]);
    return stdout.split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

/** Sends a real close request (as the title bar's close button does) to windows titled so. */
export async function requestClose(title) {
  await run('wmctrl', ['-c', title]);
}

async function geometry(id) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', id]);
  return Object.fromEntries(
    stdout
      .split('\n')
      .filter(Boolean)
      .map((line) => line.split('='))
      .map(([key, value]) => [key, Number(value)]),
  );
}

export async function windowGeometry(id) {
  const { WIDTH: width, HEIGHT: height } = await geometry(id);
  return { width, height };
}

/** Where the window is on the screen. */
export async function windowPosition(id) {
  const { X: x, Y: y } = await geometry(id);
  return { x, y };
}

/** Moves the window as a user dragging it does (through the window manager). */
export async function moveWindow(id, x, y) {
  await run('xdotool', ['windowmove', id, String(x), String(y)]);
}
