// An in-memory folder served the way Jupyter lists and reads it, with a clock: every change stamps
// the file and its folder, and listings show those stamps at a chosen resolution, so a test can
// make two writes that a listing cannot tell apart (same size within one tick of the resolution).

import { jsonResponse, type Responder } from '../../bridge/testing/fakeTransport';

interface FileNode {
  kind: 'file';
  text: string;
  modified: number;
}

interface FolderNode {
  kind: 'folder';
  children: Map<string, Node>;
  modified: number;
}

type Node = FileNode | FolderNode;

export class ChangingFolder {
  private readonly root: FolderNode = { kind: 'folder', children: new Map(), modified: 0 };
  /** Milliseconds since the epoch. */
  now = Date.UTC(2026, 0, 1);

  /** @param resolutionMs how finely listings show times of change (1000: whole seconds). */
  constructor(private readonly resolutionMs: number) {}

  private folderAt(parts: readonly string[], create: boolean): FolderNode | undefined {
    let folder = this.root;
    for (const part of parts) {
      let next = folder.children.get(part);
      if (next === undefined && create) {
        next = { kind: 'folder', children: new Map(), modified: this.now };
        folder.children.set(part, next);
        folder.modified = this.now;
      }
      if (next?.kind !== 'folder') return undefined;
      folder = next;
    }
    return folder;
  }

  /** Writes a file, making its folders; replaces whatever had that name. */
  write(path: string, text: string): void {
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    const folder = this.folderAt(parts, true);
    if (folder === undefined) throw new Error(`${path} is below a file`);
    if (folder.children.get(name)?.kind !== 'file') folder.modified = this.now;
    folder.children.set(name, { kind: 'file', text, modified: this.now });
  }

  makeFolder(path: string): void {
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    const folder = this.folderAt(parts, true);
    if (folder === undefined) throw new Error(`${path} is below a file`);
    folder.children.set(name, { kind: 'folder', children: new Map(), modified: this.now });
    folder.modified = this.now;
  }

  remove(path: string): void {
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    const folder = this.folderAt(parts, false);
    if (folder?.children.delete(name)) folder.modified = this.now;
  }

  /** Paths of the files, or of the folders, below `path`. */
  list(path: string, kind: Node['kind']): string[] {
    const found: string[] = [];
    const visit = (folder: FolderNode, at: string) => {
      for (const [name, node] of folder.children) {
        const child = `${at}/${name}`;
        if (node.kind === kind) found.push(child);
        if (node.kind === 'folder') visit(node, child);
      }
    };
    const start = this.folderAt(path.split('/'), false);
    if (start) visit(start, path);
    return found;
  }

  read(path: string): string | undefined {
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    const node = this.folderAt(parts, false)?.children.get(name);
    return node?.kind === 'file' ? node.text : undefined;
  }

  private stamp(time: number): string {
    return new Date(Math.floor(time / this.resolutionMs) * this.resolutionMs).toISOString();
  }

  private entry(path: string, node: Node, withContent: boolean): Record<string, unknown> {
    const name = path.split('/').pop() ?? '';
    const common = { name, path, created: '2025-12-01T00:00:00Z' };
    const last_modified = this.stamp(node.modified);
    if (node.kind === 'file') {
      const mimetype = name.endsWith('.json') ? 'application/json' : 'application/octet-stream';
      const size = new TextEncoder().encode(node.text).length;
      const content = withContent ? node.text : null;
      return { ...common, type: 'file', mimetype, last_modified, size, content };
    }
    const content = withContent
      ? [...node.children].map(([child, value]) => this.entry(`${path}/${child}`, value, false))
      : null;
    return { ...common, type: 'directory', mimetype: null, last_modified, size: null, content };
  }

  /** Answers contents reads as Jupyter does. */
  readonly responder: Responder = (request) => {
    const url = new URL(request.url);
    const path = decodeURIComponent(url.pathname.replace(/^\/api\/contents\/?/, ''));
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    const node = this.folderAt(parts, false)?.children.get(name);
    if (node === undefined) return jsonResponse(404, { message: `No such file: ${path}` });
    return jsonResponse(200, this.entry(path, node, true));
  };
}
