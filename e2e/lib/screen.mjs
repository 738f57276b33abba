// What is on the X screen while the app runs, frame by frame (see screen_sampler.py).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

/**
 * Starts sampling the screen; `frames` fills with {frame, whiteBlocks} as frames are taken.
 * `stop()` ends it and writes the frame with the most white blocks to `worstFramePng`.
 */
export function startScreenSampler(worstFramePng) {
  const script = fileURLToPath(new URL('./screen_sampler.py', import.meta.url));
  const child = spawn('/usr/bin/python3', [script, worstFramePng], { stdio: ['pipe', 'pipe', 'pipe'] });
  const exited = once(child, 'exit');
  const frames = [];
  let errors = '';
  let partial = '';
  child.stdout.on('data', (d) => {
    const lines = (partial + d).split('\n');
    partial = lines.pop();
    frames.push(...lines.filter(Boolean).map((line) => JSON.parse(line)));
  });
  child.stderr.on('data', (d) => (errors += d));
  return {
    frames,
    async stop() {
      child.stdin.end();
      const [code] = await exited;
      if (code !== 0) throw new Error(`the screen sampler failed: ${errors}`);
      return frames;
    },
  };
}
