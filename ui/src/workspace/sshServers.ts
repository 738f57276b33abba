// The page's side of reaching a Jupyter server through SSH: what the user types as a destination,
// what the host is asked for, and the words for everything that can go wrong on the way.

import { reasonOf } from '../bridge/errors';
import type { JupyterOnServer, SshProblem } from '../bridge/hostApi';

/** The host refuses longer destinations; so does the form. */
export const MAX_DESTINATION_LENGTH = 255;

/** Why `destination` cannot be one, in words; null when it can. */
export function destinationProblem(destination: string): string | null {
  if (destination === '') return 'SSH destination is required';
  if (destination.length > MAX_DESTINATION_LENGTH) {
    return `The SSH destination is longer than ${MAX_DESTINATION_LENGTH} characters`;
  }
  // eslint-disable-next-line no-control-regex
  if (/[\s\u0000-\u001f\u007f]/.test(destination)) {
    return 'The SSH destination cannot hold spaces or control characters';
  }
  // ssh would read it as an option.
  if (destination.startsWith('-')) return 'The SSH destination cannot start with "-"';
  return null;
}

/**
 * The destination as ssh takes it. A host alias or user@host goes as typed; "user@host:port"
 * (ssh reads "host:port" as a host name) goes in ssh's own URI form, "ssh://user@host:port".
 */
export function sshTarget(destination: string): string {
  return /^([^@:/[\]]+@)?[^@:/[\]]+:[0-9]{1,5}$/.test(destination)
    ? `ssh://${destination}`
    : destination;
}

const problemTexts: Record<SshProblem, string> = {
  authenticationRefused:
    'SSH authentication refused: the SSH server accepted none of your keys for this destination.',
  hostUnreachable: 'SSH host unreachable: check the destination and the network.',
  hostKeyChanged:
    "SSH host key changed: the server's key differs from the one in your known hosts. The app refuses to connect. If the server's owner replaced the key, remove the old one from your known hosts (ssh-keygen -R <host>) and connect again.",
  forwardRefused:
    "SSH forward refused: the SSH server did not let the app reach the Jupyter server's port.",
  timedOut: 'The SSH host did not answer in time.',
  noJupyter: 'No jupyter command was found on the SSH host: its login shell has none on its PATH.',
  noSshClient: 'No SSH client: the app needs the system\'s ssh command (package "openssh-client").',
  failed: 'SSH failed.',
};

const problems = new Set(Object.keys(problemTexts));

function isSshProblem(text: string): text is SshProblem {
  return problems.has(text);
}

/** What went wrong, in words, with ssh's own line after it when there is one. */
export function sshProblemText(problem: SshProblem, detail = ''): string {
  const text = problemTexts[problem];
  return detail === '' || problem === 'noJupyter' ? text : `${text} (${detail})`;
}

/**
 * The problem of a rejected ssh call: the host rejects with "<SshProblem>: <detail>"; any other
 * text (a bad argument, a bridge failure) counts as 'failed' with the text as its detail.
 */
export function sshRejection(error: unknown): { problem: SshProblem; detail: string } {
  const reason = reasonOf(error);
  const match = /^([A-Za-z]+): ?([\s\S]*)$/.exec(reason);
  if (match !== null && isSshProblem(match[1] ?? '')) {
    return { problem: match[1] as SshProblem, detail: match[2] ?? '' };
  }
  return { problem: 'failed', detail: reason };
}

/** The words for a rejected ssh call. */
export function sshFailureText(error: unknown): string {
  const { problem, detail } = sshRejection(error);
  return sshProblemText(problem, detail);
}

/** The command the dialog offers when no Jupyter server runs on the SSH host. */
export const START_JUPYTER_COMMAND = 'jupyter server --no-browser --port 8888';

/**
 * The server settings of a Jupyter server found on the SSH host: the address as the SSH host
 * reaches it (its host name and base path), its port and its token. Null for an entry that names
 * no http server on a usable port.
 */
export function foundServerFields(
  server: JupyterOnServer,
): { jupyterIp: string; jupyterPort: string; jupyterToken: string } | null {
  if (!URL.canParse(server.url)) return null;
  const url = new URL(server.url);
  if (url.protocol !== 'http:') return null;
  if (!Number.isInteger(server.port) || server.port < 1 || server.port > 65535) return null;
  const basePath = server.baseUrl.startsWith('/') ? server.baseUrl : url.pathname;
  return {
    jupyterIp: `http://${url.hostname}${basePath}`,
    jupyterPort: String(server.port),
    jupyterToken: server.token,
  };
}
