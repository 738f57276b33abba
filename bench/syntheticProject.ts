// A large project made from the seeded demo project's own result files, so that the benchmark
// reads JSON of the sizes and shapes the toolkit writes: every model folder copies a demo model
// folder of its kind, gets conversions copied from demo conversions, and every path inside the
// records is moved to the new folders.
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';

const DEMO_PROJECT = 'demo-project';
const TRAINED = 'Trained models';
const COMPRESSED = 'Compressed models';
const CONVERTED = 'Converted';
const METADATA = 'metadata.json';
const BENCHMARK = 'benchmark.json';

export interface ProjectShape {
  trained: number;
  compressed: number;
  conversionsPerModel: number;
}

export interface SyntheticProject {
  /** From the Jupyter root, as the UI names it. */
  projectPath: string;
  modelFolders: number;
  folders: number;
  jsonFiles: number;
  /** Display paths ("project/kind/model") of one model of each kind. */
  trainedExample: string;
  compressedExample: string;
}

interface FolderTemplate {
  /** Absolute path in the demo project. */
  dir: string;
  name: string;
  metadata: string;
  benchmark: string | undefined;
  /** Plain files other than the two result files (placeholder model files, locks). */
  otherFiles: string[];
}

interface ConversionTemplate extends FolderTemplate {
  /** The part of the name after the model's name, e.g. "jetson-nano_4.6_FP16". */
  target: string;
  modelDir: string;
}

/** Pairs of [old path, new path] of result-file paths ("/", root folder name, path below it). */
type PathMoves = [string, string][];

function readOptional(file: string): string | undefined {
  return existsSync(file) ? readFileSync(file, 'utf8') : undefined;
}

function folderTemplate(dir: string): FolderTemplate | undefined {
  const metadata = readOptional(path.join(dir, METADATA));
  if (metadata === undefined) return undefined;
  const otherFiles = readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isFile() && entry.name !== METADATA && entry.name !== BENCHMARK)
    .map((entry) => entry.name);
  return {
    dir,
    name: path.basename(dir),
    metadata,
    benchmark: readOptional(path.join(dir, BENCHMARK)),
    otherFiles,
  };
}

function subfolders(dir: string): string[] {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => path.join(dir, entry.name))
    .sort();
}

function modelTemplates(demo: string, kind: string): FolderTemplate[] {
  return subfolders(path.join(demo, kind)).flatMap((dir) => folderTemplate(dir) ?? []);
}

function conversionTemplates(demo: string): ConversionTemplate[] {
  return [TRAINED, COMPRESSED].flatMap((kind) =>
    subfolders(path.join(demo, kind)).flatMap((modelDir) =>
      subfolders(path.join(modelDir, CONVERTED)).flatMap((dir) => {
        const template = folderTemplate(dir);
        const model = path.basename(modelDir);
        if (!template || !template.name.startsWith(`${model}_`)) return [];
        return [{ ...template, modelDir, target: template.name.slice(model.length + 1) }];
      }),
    ),
  );
}

function movePath(value: string, moves: PathMoves): string {
  for (const [from, to] of moves) {
    if (value === from || value.startsWith(`${from}/`)) return to + value.slice(from.length);
  }
  return value;
}

function moveAll(value: unknown, moves: PathMoves): unknown {
  if (typeof value === 'string') return movePath(value, moves);
  if (Array.isArray(value)) return value.map((item) => moveAll(item, moves));
  if (typeof value === 'object' && value !== null) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, moveAll(v, moves)]));
  }
  return value;
}

/** The records as the toolkit would have written them for the new folders. */
function rewrite(text: string, moves: PathMoves): string {
  return `${JSON.stringify(moveAll(JSON.parse(text), moves), null, 2)}\n`;
}

/** Fresh benchmark ids and slightly different latencies, so no two files are byte-equal. */
function varyBenchmarks(text: string, seed: number): string {
  const records: unknown = JSON.parse(text);
  if (!Array.isArray(records)) return text;
  const varied = records.map((record: unknown, index) => {
    if (typeof record !== 'object' || record === null) return record;
    const copy = { ...(record as Record<string, unknown>) };
    copy.benchmark_id = (seed * 7919 + index).toString(16).padStart(32, '0');
    const result = copy.benchmark_result;
    if (typeof result === 'object' && result !== null && 'latency' in result) {
      const { latency } = result;
      if (typeof latency === 'number') {
        const factor = 1 + ((seed % 17) - 8) / 100;
        copy.benchmark_result = { ...result, latency: Math.round(latency * factor * 1000) / 1000 };
      }
    }
    return copy;
  });
  return `${JSON.stringify(varied, null, 2)}\n`;
}

function writeFolder(
  dir: string,
  template: FolderTemplate,
  metadata: string,
  benchmark: string | undefined,
): number {
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, METADATA), metadata);
  for (const file of template.otherFiles) {
    copyFileSync(path.join(template.dir, file), path.join(dir, file));
  }
  if (benchmark === undefined) return 1;
  writeFileSync(path.join(dir, BENCHMARK), benchmark);
  return 2;
}

function modelName(template: FolderTemplate, index: number): string {
  return `${template.name}-${String(index).padStart(3, '0')}`;
}

/**
 * Writes `projectName` into the Jupyter root `workspaceDir` (on local disk) and describes it.
 * Needs the seeded demo project there.
 */
export function createSyntheticProject(
  workspaceDir: string,
  projectName: string,
  shape: ProjectShape,
): SyntheticProject {
  const demo = path.join(workspaceDir, DEMO_PROJECT);
  const rootPrefix = `/${path.basename(workspaceDir)}`;
  const demoPrefix = `${rootPrefix}/${DEMO_PROJECT}`;
  const projectPrefix = `${rootPrefix}/${projectName}`;
  const project = path.join(workspaceDir, projectName);
  const trainedTemplates = modelTemplates(demo, TRAINED);
  const compressedTemplates = modelTemplates(demo, COMPRESSED);
  const conversions = conversionTemplates(demo);
  const benchmarkPool = [...trainedTemplates, ...compressedTemplates, ...conversions].flatMap(
    (template) => template.benchmark ?? [],
  );
  if (!trainedTemplates.length || !compressedTemplates.length || !conversions.length) {
    throw new Error(`${demo} lacks trained models, compressed models or conversions to copy.`);
  }

  mkdirSync(project);
  writeFileSync(path.join(project, METADATA), readFileSync(path.join(demo, METADATA)));
  let folders = 0;
  let jsonFiles = 1;
  let seed = 0;
  let conversionCount = 0;

  const trainedNames: string[] = [];
  const writeModel = (kind: string, template: FolderTemplate, name: string, moves: PathMoves) => {
    const dir = path.join(project, kind, name);
    const modelPrefix = `${projectPrefix}/${kind}/${name}`;
    const modelMoves: PathMoves = [
      [`${demoPrefix}/${kind}/${template.name}`, modelPrefix],
      ...moves,
    ];
    const ownBenchmark =
      template.benchmark === undefined ? undefined : varyBenchmarks(template.benchmark, seed++);
    jsonFiles += writeFolder(dir, template, rewrite(template.metadata, modelMoves), ownBenchmark);
    folders += 2;
    for (let k = 0; k < shape.conversionsPerModel; k += 1) {
      const conversion = conversions[conversionCount++ % conversions.length];
      const convName = `${name}_${conversion.target}`;
      const demoModel = path.relative(demo, conversion.modelDir);
      const convMoves: PathMoves = [
        [
          `${demoPrefix}/${demoModel}/${CONVERTED}/${conversion.name}`,
          `${modelPrefix}/${CONVERTED}/${convName}`,
        ],
        [`${demoPrefix}/${demoModel}`, modelPrefix],
      ];
      const benchmark = conversion.benchmark ?? benchmarkPool[seed % benchmarkPool.length];
      jsonFiles += writeFolder(
        path.join(dir, CONVERTED, convName),
        conversion,
        rewrite(conversion.metadata, convMoves),
        benchmark === undefined ? undefined : varyBenchmarks(benchmark, seed++),
      );
      folders += 1;
    }
  };

  const projectMove: PathMoves = [[demoPrefix, projectPrefix]];
  for (let i = 0; i < shape.trained; i += 1) {
    const template = trainedTemplates[i % trainedTemplates.length];
    const name = modelName(template, i);
    trainedNames.push(name);
    writeModel(TRAINED, template, name, projectMove);
  }
  for (let i = 0; i < shape.compressed; i += 1) {
    const template = compressedTemplates[i % compressedTemplates.length];
    // Each round over the templates compresses one copy of each demo source, so that the
    // selection finds a source and several siblings as in the demo project.
    const round = Math.floor(i / compressedTemplates.length);
    const demoSource = sourceOf(template);
    const copies = trainedNames.filter((name) => name.startsWith(`${demoSource}-`));
    const sourceMoves: PathMoves = copies.length
      ? [
          [
            `${demoPrefix}/${TRAINED}/${demoSource}`,
            `${projectPrefix}/${TRAINED}/${copies[round % copies.length]}`,
          ],
        ]
      : [];
    writeModel(COMPRESSED, template, modelName(template, i), [...sourceMoves, ...projectMove]);
  }

  return {
    projectPath: projectName,
    modelFolders: shape.trained + shape.compressed,
    folders: folders + 2,
    jsonFiles,
    trainedExample: `${projectName}/${TRAINED}/${trainedNames[0]}`,
    compressedExample: `${projectName}/${COMPRESSED}/${modelName(compressedTemplates[0], 0)}`,
  };
}

/** The trained model folder a demo compressed model was made from ("" when it names none). */
function sourceOf(template: FolderTemplate): string {
  const record: unknown = JSON.parse(template.metadata);
  if (typeof record !== 'object' || record === null || !('input_model_path' in record)) return '';
  const { input_model_path: input } = record;
  if (typeof input !== 'string') return '';
  const components = input.split('/');
  return components[3] === TRAINED ? (components[4] ?? '') : '';
}
