// Script bytes each window parses: builds the UI twice into a temporary folder, as the app ships it
// (one entry script, a chunk per page and chunks shared between pages) and as one single script
// (every dynamic import inlined: what each window parsed before the pages were split). For each
// page a window shows, it adds up the entry with the app's frame and every chunk these and the
// page import statically: what the window parses to draw that page. The "at most" column adds
// every page the window can go on to show and every chunk these load on demand (dialogs), so it
// is the most the window ever parses. Needs `cd ui && npm ci`; no display.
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

// The pages of each window, as the route table loads them; a page of the main frame comes with
// the frame's own chunk.
const mainFrame = 'src/screens/MainScreen.tsx';
const windows = {
  main: {
    'sign-in page': ['src/workspace/login/LoginPage.tsx'],
    'model list': [mainFrame, 'src/screens/modelDetail/ModelPage.tsx'],
    guide: [mainFrame, 'src/screens/welcome/WelcomePage.tsx'],
    // A start without a remembered account: the sign-in page's code stays parsed.
    'sign-in, then model list': [
      'src/workspace/login/LoginPage.tsx',
      mainFrame,
      'src/screens/modelDetail/ModelPage.tsx',
    ],
  },
  train: { page: ['src/tasks/train/TrainPage.tsx'] },
  retrain: { page: ['src/tasks/retrain/RetrainPage.tsx'] },
  compress: { page: ['src/tasks/compress/CompressPage.tsx'] },
  convert: { page: ['src/tasks/convert/ConvertPage.tsx'] },
  benchmark: { page: ['src/tasks/benchmark/BenchmarkPage.tsx'] },
  visualization: { page: ['src/screens/visualization/VisualizationPage.tsx'] },
};

const work = mkdtempSync(path.join(tmpdir(), 'halyard-script-bytes.'));
try {
  const split = path.join(work, 'split');
  const single = path.join(work, 'single');
  await uiBuild(split, { manifest: true });
  await uiBuild(single, {
    rolldownOptions: { output: { codeSplitting: false } },
  });

  const scripts = readdirSync(path.join(single, 'assets')).filter((f) => f.endsWith('.js'));
  if (scripts.length !== 1)
    throw new Error(`The single-script build gave ${scripts.length} scripts.`);
  const singleBytes = statSync(path.join(single, 'assets', scripts[0])).size;

  const manifest = JSON.parse(readFileSync(path.join(split, '.vite', 'manifest.json'), 'utf8'));
  const bytesOf = (key) => statSync(path.join(split, manifest[key].file)).size;
  const entry = Object.keys(manifest).find((key) => manifest[key].isEntry);
  // Chunks `keys` import statically, and with `onDemand` also those they load on demand.
  const closure = (keys, onDemand = false, seen = new Set(), frameChunks = new Set()) => {
    for (const key of keys) {
      if (seen.has(key)) continue;
      if (!manifest[key]) throw new Error(`${key} is not a chunk of the build.`);
      seen.add(key);
      const next = [...(manifest[key].imports ?? [])];
      if (onDemand && !frameChunks.has(key)) next.push(...(manifest[key].dynamicImports ?? []));
      closure(next, onDemand, seen, frameChunks);
    }
    return seen;
  };
  const sum = (keys) => [...keys].reduce((bytes, key) => bytes + bytesOf(key), 0);
  // The frame's own dynamic imports are the route table: every window's pages. Only the pages'
  // on-demand chunks count towards a window's most.
  const base = closure([entry, frame]);
  const most = (pages) => sum(new Set([...base, ...closure(pages, true, new Set(), base)]));

  const rows = [['entry script alone', sum([entry]), null]];
  for (const [name, pages] of Object.entries(windows)) {
    const shown = Object.entries(pages);
    for (const [page, keys] of shown) {
      const label = shown.length === 1 ? `${name} window` : `${name} window, ${page}`;
      rows.push([
        label,
        sum(closure([entry, frame, ...keys])),
        shown.length === 1 ? most(keys) : null,
      ]);
    }
    if (shown.length > 1)
      rows.push([`${name} window, every page`, null, most(shown.flatMap(([, keys]) => keys))]);
  }
  const all = Object.keys(manifest).filter((key) => manifest[key].file.endsWith('.js'));

  console.log(`\nScript bytes parsed per window (one single script: ${kb(singleBytes)})`);
  console.log(
    `${'window'.padEnd(40)}${'to draw'.padStart(11)}${'× single'.padStart(10)}` +
      `${'at most'.padStart(11)}${'× single'.padStart(10)}`,
  );
  const cells = (bytes) =>
    bytes === null
      ? ''.padStart(21)
      : `${kb(bytes).padStart(11)}${ratio(bytes, singleBytes).padStart(10)}`;
  for (const [name, drawn, atMost] of rows)
    console.log(`${name.padEnd(40)}${cells(drawn)}${cells(atMost)}`);
  console.log(`${'all chunks together'.padEnd(40)}${cells(sum(all))}`);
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
