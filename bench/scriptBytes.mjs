// Script bytes each window parses: builds the UI twice into a temporary folder, as the app ships it
// (one entry script, a chunk per page and chunks shared between pages) and as one single script
// (every dynamic import inlined: what each window parsed before the pages were split), and adds
// up, per window, the entry with the app's frame and every chunk these and its pages import
// statically. The main window is counted with every page it can show (login, guide, model list),
// so its figure is the most it ever parses. Needs `cd ui && npm ci`; no display.
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const ui = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'ui');
const { build } = await import(createRequire(path.join(ui, 'package.json')).resolve('vite'));

// The app's frame (renderer, component library, router), which the entry script loads in every
// window once it has begun loading the settings.
const frame = 'src/app/renderApp.tsx';

// The pages of each window, as the route table loads them.
const windows = {
  main: [
    'src/workspace/login/LoginPage.tsx',
    'src/screens/MainScreen.tsx',
    'src/screens/welcome/WelcomePage.tsx',
    'src/screens/modelDetail/ModelPage.tsx',
  ],
  train: ['src/tasks/train/TrainPage.tsx'],
  retrain: ['src/tasks/retrain/RetrainPage.tsx'],
  compress: ['src/tasks/compress/CompressPage.tsx'],
  convert: ['src/tasks/convert/ConvertPage.tsx'],
  benchmark: ['src/tasks/benchmark/BenchmarkPage.tsx'],
  visualization: ['src/screens/visualization/VisualizationPage.tsx'],
};

const work = mkdtempSync(path.join(tmpdir(), 'halyard-script-bytes.'));
try {
  const split = path.join(work, 'split');
  const single = path.join(work, 'single');
  await uiBuild(split, { manifest: true });
  await uiBuild(single, { rolldownOptions: { output: { inlineDynamicImports: true } } });

  const scripts = readdirSync(path.join(single, 'assets')).filter((f) => f.endsWith('.js'));
  if (scripts.length !== 1) throw new Error(`The single-script build gave ${scripts.length} scripts.`);
  const singleBytes = statSync(path.join(single, 'assets', scripts[0])).size;

  const manifest = JSON.parse(readFileSync(path.join(split, '.vite', 'manifest.json'), 'utf8'));
  const bytesOf = (key) => statSync(path.join(split, manifest[key].file)).size;
  const entry = Object.keys(manifest).find((key) => manifest[key].isEntry);
  const closure = (keys, seen = new Set()) => {
    for (const key of keys) {
      if (seen.has(key)) continue;
      if (!manifest[key]) throw new Error(`${key} is not a chunk of the build.`);
      seen.add(key);
      closure(manifest[key].imports ?? [], seen);
    }
    return seen;
  };

  const rows = [['entry script alone', bytesOf(entry)]];
  for (const [name, pages] of Object.entries(windows)) {
    let bytes = 0;
    for (const key of closure([entry, frame, ...pages])) bytes += bytesOf(key);
    rows.push([`${name} window`, bytes]);
  }
  const all = Object.keys(manifest).filter((key) => manifest[key].file.endsWith('.js'));
  const allBytes = all.reduce((sum, key) => sum + bytesOf(key), 0);

  console.log(`\nScript bytes parsed per window (one single script: ${kb(singleBytes)})`);
  console.log(`${'window'.padEnd(24)}${'bytes'.padStart(12)}${'× single script'.padStart(18)}`);
  for (const [name, bytes] of rows) {
    console.log(`${name.padEnd(24)}${kb(bytes).padStart(12)}${ratio(bytes, singleBytes).padStart(18)}`);
  }
  console.log(`${'all chunks together'.padEnd(24)}${kb(allBytes).padStart(12)}${ratio(allBytes, singleBytes).padStart(18)}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}

async function uiBuild(outDir, extra) {
  await build({
    root: ui,
    configFile: path.join(ui, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 4096, ...extra },
  });
}

function kb(bytes) {
  return `${(bytes / 1000).toFixed(1)} kB`;
}

function ratio(part, whole) {
  return `${(part / whole).toFixed(2)}×`;
}
