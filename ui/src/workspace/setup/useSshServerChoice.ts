import { useRef, useState } from 'react';
import { host } from '../../bridge/host';
import type { JupyterOnServer, SshHostKey } from '../../bridge/hostApi';
import { isDecimalPort } from '../connection';
import { serverKey } from '../knownServers';
import {
  destinationProblem,
  foundServerFields,
  sshFailureText,
  sshProblemText,
  sshTarget,
} from '../sshServers';
import { serverHostFormSchema } from './serverHostForm';

/** What the SSH host answered when asked for its Jupyter servers. */
export type Finding =
  | { kind: 'none' }
  | { kind: 'finding' }
  | { kind: 'servers'; servers: JupyterOnServer[] }
  | { kind: 'unknownHostKey'; hostKey: SshHostKey }
  | { kind: 'hostKeyChanged'; text: string };

/** The server settings the choice makes, or what is missing, in words, and where. */
export type SshChoice =
  | {
      fields: {
        sshDestination: string;
        jupyterIp: string;
        jupyterPort: string;
        jupyterToken: string;
      };
    }
  | { problem: string; field: SshField };

type SshField = 'destination' | 'port' | 'token';

/** The manual way: a port on the SSH host's loopback, no base path. */
const MANUAL_ADDRESS = 'http://localhost/';

/** The state of the SSH part of the Server Host dialog. */
export function useSshServerChoice(savedToken: (key: string) => Promise<string | null>) {
  const [destination, setDestinationText] = useState('');
  const [remotePort, setRemotePortText] = useState('');
  const [token, setTokenText] = useState('');
  const [finding, setFinding] = useState<Finding>({ kind: 'none' });
  /** The found server picked; null for a port given by hand or a server used before. */
  const [picked, setPicked] = useState<JupyterOnServer | null>(null);
  /** The server's address as the SSH host reaches it (host name and base path). */
  const [address, setAddress] = useState(MANUAL_ADDRESS);
  const [failure, setFailure] = useState<{ text: string; field: SshField } | null>(null);
  /** The destination the answer in `finding` is about. */
  const askedFor = useRef('');
  /** Bumped by every edit, so that an answer for an older question is dropped. */
  const question = useRef(0);

  const forgetAnswer = () => {
    question.current += 1;
    setFailure(null);
  };

  const setDestination = (text: string) => {
    forgetAnswer();
    setDestinationText(text);
    setFinding({ kind: 'none' });
    setPicked(null);
  };

  const setRemotePort = (text: string) => {
    forgetAnswer();
    setRemotePortText(text);
    setPicked(null);
    setAddress(MANUAL_ADDRESS);
  };

  const setToken = (text: string) => {
    setFailure(null);
    setTokenText(text);
  };

  const pick = (server: JupyterOnServer) => {
    const fields = foundServerFields(server);
    if (fields === null) return;
    setFailure(null);
    setPicked(server);
    setAddress(fields.jupyterIp);
    setRemotePortText(fields.jupyterPort);
    setTokenText(fields.jupyterToken);
  };

  /** Fills the fields with a server used before, with the token saved for it. */
  const recall = (server: { sshDestination: string; jupyterIp: string; jupyterPort: string }) => {
    setDestination(server.sshDestination);
    setRemotePortText(server.jupyterPort);
    setAddress(server.jupyterIp);
    setTokenText('');
    const asked = question.current;
    const key = serverKey(server);
    if (key === null) return;
    void savedToken(key)
      .catch(() => null)
      .then((saved) => {
        if (question.current === asked && saved !== null) setTokenText(saved);
      });
  };

  const find = async (): Promise<void> => {
    const problem = destinationProblem(destination);
    if (problem !== null) {
      setFailure({ text: problem, field: 'destination' });
      return;
    }
    forgetAnswer();
    const asked = question.current;
    askedFor.current = destination;
    setFinding({ kind: 'finding' });
    setPicked(null);
    try {
      const answer = await host().ssh.findServers({ destination: sshTarget(destination) });
      if (question.current !== asked) return;
      if (answer.kind === 'failed') {
        setFinding(
          answer.problem === 'hostKeyChanged'
            ? { kind: 'hostKeyChanged', text: sshProblemText(answer.problem, answer.detail) }
            : { kind: 'none' },
        );
        if (answer.problem !== 'hostKeyChanged') {
          setFailure({
            text: sshProblemText(answer.problem, answer.detail),
            field: 'destination',
          });
        }
        return;
      }
      setFinding(answer);
      const usable =
        answer.kind === 'servers'
          ? answer.servers.filter((server) => foundServerFields(server))
          : [];
      if (usable.length === 1 && usable[0] !== undefined) pick(usable[0]);
    } catch (error) {
      if (question.current !== asked) return;
      setFinding({ kind: 'none' });
      setFailure({ text: sshFailureText(error), field: 'destination' });
    }
  };

  const trustHostKey = async (hostKey: SshHostKey): Promise<void> => {
    try {
      await host().ssh.trustHostKey({
        destination: sshTarget(destination),
        fingerprint: hostKey.fingerprint,
      });
    } catch (error) {
      setFinding({ kind: 'none' });
      setFailure({ text: sshFailureText(error), field: 'destination' });
      return;
    }
    await find();
  };

  /** Whether OK should ask the SSH host first: a new destination and no port yet. */
  const needsFinding = () =>
    remotePort === '' && (finding.kind === 'none' || askedFor.current !== destination);

  const choice = (): SshChoice => {
    const problem = destinationProblem(destination);
    if (problem !== null) return { problem, field: 'destination' };
    const port = Number(remotePort);
    if (!isDecimalPort(remotePort) || port < 1 || port > 65535) {
      return {
        problem: 'Pick a Jupyter server, or give its port on the SSH host (1 to 65535)',
        field: 'port',
      };
    }
    const tokenCheck = serverHostFormSchema.shape.token.safeParse(token);
    if (!tokenCheck.success) {
      return { problem: tokenCheck.error.issues[0]?.message ?? 'Bad token', field: 'token' };
    }
    return {
      fields: {
        sshDestination: destination,
        jupyterIp: address,
        jupyterPort: remotePort,
        jupyterToken: token.trim(),
      },
    };
  };

  /** Shows the saved server when it is reached through SSH, else empty fields. */
  const reset = (server: {
    sshDestination?: string | null;
    jupyterIp?: string | null;
    jupyterPort?: string | null;
    jupyterToken?: string | null;
  }) => {
    const saved = server.sshDestination ? server : {};
    forgetAnswer();
    setDestinationText(saved.sshDestination ?? '');
    setRemotePortText(saved.jupyterPort ?? '');
    setAddress(saved.jupyterIp ?? MANUAL_ADDRESS);
    setTokenText(saved.jupyterToken ?? '');
    setFinding({ kind: 'none' });
    setPicked(null);
  };

  return {
    destination,
    remotePort,
    token,
    finding,
    picked,
    failure,
    setDestination,
    setRemotePort,
    setToken,
    setFailure,
    pick,
    recall,
    find,
    trustHostKey,
    cancelHostKey: () => setFinding({ kind: 'none' }),
    needsFinding,
    choice,
    reset,
  };
}

export type SshServerChoice = ReturnType<typeof useSshServerChoice>;
