// Prints the imports between the top-level folders of src/ and fails when any module takes part
// in an import circle (type-only imports included). ESLint keeps imports pointing down the
// layers; this catches circles inside one layer as well.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const src = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src');
const importPattern = /(?:^|\n)\s*(?:import|export)\s[^'";]*?from\s*['"](\.{1,2}\/[^'"]+)['"]/g;

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

function resolve(from, spec) {
  const base = path.resolve(path.dirname(from), spec);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, path.join(base, 'index.ts')]) {
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // not this one
    }
  }
  throw new Error(`${path.relative(src, from)}: cannot resolve ${spec}`);
}

const files = sourceFiles(src);
const edges = new Map(
  files.map((file) => [
    file,
    [...readFileSync(file, 'utf8').matchAll(importPattern)].map((m) => resolve(file, m[1])),
  ]),
);

const folderOf = (file) => {
  const relative = path.relative(src, file);
  return relative.includes(path.sep) ? relative.split(path.sep)[0] : relative;
};
const folderEdges = new Set();
for (const [file, targets] of edges) {
  for (const target of targets) {
    if (folderOf(file) !== folderOf(target))
      folderEdges.add(`${folderOf(file)} -> ${folderOf(target)}`);
  }
}
console.log([...folderEdges].sort().join('\n'));

// Tarjan's strongly connected components: every component of more than one module is a circle.
let index = 0;
const stack = [];
const state = new Map();
const circles = [];
function visit(file) {
  state.set(file, { index, low: index, onStack: true });
  index += 1;
  stack.push(file);
  for (const target of edges.get(file) ?? []) {
    if (!state.has(target)) {
      visit(target);
      state.get(file).low = Math.min(state.get(file).low, state.get(target).low);
    } else if (state.get(target).onStack) {
      state.get(file).low = Math.min(state.get(file).low, state.get(target).index);
    }
  }
  if (state.get(file).low === state.get(file).index) {
    const component = [];
    let member;
    do {
      member = stack.pop();
      state.get(member).onStack = false;
      component.push(path.relative(src, member));
    } while (member !== file);
    if (component.length > 1) circles.push(component);
  }
}
for (const file of files) if (!state.has(file)) visit(file);

if (circles.length > 0) {
  for (const circle of circles) console.error(`import circle: ${circle.join(' <-> ')}`);
  process.exit(1);
}
console.log(`${files.length} modules, no import circle`);
