// Server paths in addresses. A folder or file name is the user's (the Train page takes almost any
// output name), so it must reach the server as that one name: every "/"-separated segment is
// percent-encoded on its own. Left to the URL parser, "\" would become "/", "%" would start an
// escape, "?" and "#" would end the path.

import { JupyterError } from './jupyterError';

/** A name the server cannot be sent: it is no text (a lone surrogate), or it means "." / "..". */
export class UnsendableNameError extends JupyterError {
  constructor(
    readonly segment: string,
    reason: string,
  ) {
    super(`The name "${segment}" cannot be sent to the server: ${reason}.`);
    this.name = 'UnsendableNameError';
  }
}

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

/** One name as one address segment: "run 1/x" gives "run%201%2Fx". Throws UnsendableNameError. */
export function encodedSegment(segment: string): string {
  // Even encoded, a URL parser reads "." and ".." (and "%2e%2e") as steps between folders.
  if (segment === '.' || segment === '..') {
    throw new UnsendableNameError(segment, 'it would name another folder');
  }
  try {
    return encodeURIComponent(segment);
  } catch {
    // The server lists a name that is not valid UTF-8 with the bad bytes as lone surrogates,
    // which no address can carry; it refuses every spelling of such a name anyway.
    throw new UnsendableNameError(
      segment.replace(LONE_SURROGATE, '\ufffd'),
      'it is not valid UTF-8',
    );
  }
}

/** `path` ("a/b c/d", no leading "/") as an address path: "a/b%20c/d". Throws UnsendableNameError. */
export function encodedPath(path: string): string {
  return path.split('/').map(encodedSegment).join('/');
}

/**
 * The address of `path` under `route` of the server: `serverUrl` + "/" + route + "/" + the encoded
 * path, or without the last "/" when `path` is empty. For example ("http://h:8888", "files",
 * "p/run 1/model.onnx") gives "http://h:8888/files/p/run%201/model.onnx".
 */
export function serverPathUrl(serverUrl: string, route: string, path: string): string {
  return `${serverUrl}/${route}${path === '' ? '' : `/${encodedPath(path)}`}`;
}
