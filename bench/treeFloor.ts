// The least a client can do to read the same project tree: the same GETs (one per folder and
// JSON file, with the same addresses) through plain fetch, bodies read as text, listings parsed for
// their children and nothing else. What the server and the socket cost, without the app's client.

export interface FloorRun {
  requests: number;
  urls: string[];
}

interface Listed {
  path: string;
  type: string;
  mimetype?: string | null;
}

function contentsUrl(serverUrl: string, path: string): string {
  const encoded = path.replace(/[%?#]/g, encodeURIComponent);
  return new URL(`${serverUrl}/api/contents/${encoded}?${Math.floor(Date.now() / 1000)}`).href;
}

async function getText(url: string, run: FloorRun): Promise<string> {
  run.requests += 1;
  run.urls.push(url);
  const response = await fetch(url);
  const text = await response.text();
  if (!response.ok) throw new Error(`GET ${url} failed with status ${response.status}`);
  return text;
}

async function listChildren(serverUrl: string, path: string, run: FloorRun): Promise<Listed[]> {
  const folder = JSON.parse(await getText(contentsUrl(serverUrl, path), run)) as {
    content: Listed[];
  };
  return folder.content.filter(
    (child) => child.type === 'directory' || child.mimetype === 'application/json',
  );
}

/** Each folder's children all at once as soon as its listing arrives, as the app's client does. */
export async function readTreePerFolder(serverUrl: string, path: string): Promise<FloorRun> {
  const run: FloorRun = { requests: 0, urls: [] };
  const walk = async (folder: string): Promise<void> => {
    const children = await listChildren(serverUrl, folder, run);
    await Promise.all(
      children.map((child) =>
        child.type === 'directory'
          ? walk(child.path)
          : getText(contentsUrl(serverUrl, child.path), run),
      ),
    );
  };
  await walk(path);
  return run;
}

/** Depth by depth: every request of one depth in flight together, the next depth after all. */
export async function readTreeByLevel(serverUrl: string, path: string): Promise<FloorRun> {
  const run: FloorRun = { requests: 0, urls: [] };
  let level: Listed[] = [{ path, type: 'directory' }];
  while (level.length) {
    const answers = await Promise.all(
      level.map(async (entry) => {
        if (entry.type === 'directory') return listChildren(serverUrl, entry.path, run);
        await getText(contentsUrl(serverUrl, entry.path), run);
        return [];
      }),
    );
    level = answers.flat();
  }
  return run;
}
