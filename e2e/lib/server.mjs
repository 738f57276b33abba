// Arranges and inspects the simulator's workspace through the Jupyter REST API, as the app sees it.
const base = () => {
  const url = process.env.HALYARD_JUPYTER_URL;
  if (!url) throw new Error('HALYARD_JUPYTER_URL is not set');
  return url.replace(/\/$/, '');
};

const contentsUrl = (path) => `${base()}/api/contents/${path.split('/').map(encodeURIComponent).join('/')}`;

async function call(method, path, body, query = '') {
  const res = await fetch(contentsUrl(path) + query, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!res.ok && res.status !== 404) throw new Error(`${method} ${path}: HTTP ${res.status} ${await res.text()}`);
  return res.status === 404 ? null : res.status === 204 ? true : res.json();
}

/** The server's settings for the app: {jupyterIp, jupyterPort}. */
export function serverSettings() {
  const url = new URL(base());
  return { jupyterIp: `${url.protocol}//${url.hostname}`, jupyterPort: url.port };
}

/** The folder's listing (names in the server's order), or null when it does not exist. */
export async function listing(path) {
  const model = await call('GET', path, undefined, '?content=1');
  return model && model.content.map((entry) => entry.name);
}

/** The names of a folder's subfolders, newest `created` first, as the server reports the times. */
export async function newestFirst(path) {
  const model = await call('GET', path, undefined, '?content=1');
  return model.content
    .filter((entry) => entry.type === 'directory')
    .sort((a, b) => Date.parse(b.created) - Date.parse(a.created))
    .map((entry) => entry.name);
}

export async function readText(path) {
  const model = await call('GET', path, undefined, '?content=1&type=file&format=text');
  return model && model.content;
}

export const exists = async (path) => (await call('GET', path, undefined, '?content=0')) !== null;

export const makeFolder = (path) => call('PUT', path, { type: 'directory' });

export const writeText = (path, content) => call('PUT', path, { type: 'file', format: 'text', content });

/** A project as the New Project dialog makes it, with the given trained model records. */
export async function makeProject(name, trainedModels = {}) {
  await makeFolder(name);
  await makeFolder(`${name}/Trained models`);
  await makeFolder(`${name}/Compressed models`);
  await writeText(`${name}/metadata.json`, '{"isProjectFolder":true}');
  for (const [model, record] of Object.entries(trainedModels)) {
    await makeFolder(`${name}/Trained models/${model}`);
    await writeText(`${name}/Trained models/${model}/metadata.json`, JSON.stringify(record));
  }
}

/** Removes a folder and everything in it (the simulator's server deletes folders whole). */
export const removeTree = (path) => call('DELETE', path);

/**
 * The names of the server's terminals but the main window's snapshot terminals (named so), which
 * live across polls: the terminals that task windows and queries open and must close.
 */
export async function terminalNamesButSnapshots() {
  const terminals = await (await fetch(`${base()}/api/terminals`)).json();
  return terminals.map((t) => t.name).filter((name) => !name.startsWith('halyard_snapshot_'));
}
