// Bundles a benchmark written in TypeScript for Node: `node bench/bundle.mjs IN OUT`. Imports that
// end in "?raw" give the file's text, as Vite gives them to the UI.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { rolldown } from '../ui/node_modules/rolldown/dist/index.mjs';

const RAW = '?raw';
const rawText = {
  name: 'raw-text',
  resolveId(source, importer) {
    if (!source.endsWith(RAW) || importer === undefined) return null;
    return path.resolve(path.dirname(importer), source.slice(0, -RAW.length)) + RAW;
  },
  load(id) {
    if (!id.endsWith(RAW)) return null;
    return `export default ${JSON.stringify(readFileSync(id.slice(0, -RAW.length), 'utf8'))};`;
  },
};

const [input, file] = process.argv.slice(2);
const bundle = await rolldown({ input, platform: 'node', logLevel: 'warn', plugins: [rawText] });
await bundle.write({ file, format: 'esm' });
