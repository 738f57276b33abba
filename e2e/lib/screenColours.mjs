// Whether a screen capture shows the app: the share of the screen in the app's own dark surface
// colours (the desktop around it is neither: Xvfb's root is black, weston's background grey).
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';

// The surfaces of the app's theme (black 400 to 900 of its palette).
const APP_SURFACES = ['#515561', '#252A39', '#222634', '#1A1E28', '#14171F', '#101218'];

/** The share (0 to 1) of the PNG's pixels that have each of `colours`. */
export function colourShares(png, colours) {
  const script = fileURLToPath(new URL('./screen_colours.py', import.meta.url));
  return new Promise((resolve, reject) => {
    const child = execFile('/usr/bin/python3', [script, ...colours], { timeout: 60000 }, (error, stdout) =>
      error ? reject(error) : resolve(JSON.parse(stdout)));
    child.stdin.end(png);
  });
}

/** True when at least `share` of the screen is in the app's surface colours. */
export async function screenShows(png, share = 0.2) {
  const shares = await colourShares(png, APP_SURFACES);
  return Object.values(shares).reduce((sum, value) => sum + value, 0) >= share;
}
