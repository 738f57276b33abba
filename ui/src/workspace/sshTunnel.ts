// The app's one SSH tunnel as this window knows it. The host owns the tunnel and tells every
// window its state; the main window asks for the tunnel the settings name, and every window calls
// the server through the tunnel's local port.

import { create } from 'zustand';
import { host } from '../bridge/host';
import type { SshProblem, TunnelState } from '../bridge/hostApi';
import type { AddressFields } from './connection';
import { serverKey } from './knownServers';
import { sshRejection, sshTarget } from './sshServers';

export const noTunnel: TunnelState = { status: 'none', destination: '', localPort: 0 };

/** A tunnel as the page asks the host for it. */
export interface TunnelRequest {
  /** As ssh takes it (see sshTarget). */
  destination: string;
  remotePort: number;
  remoteHost: string;
}

/** The tunnel the settings need: null for a server reached without SSH. */
export function wantedTunnel(fields: AddressFields | null): TunnelRequest | null {
  if (!fields?.sshDestination || serverKey(fields) === null) return null;
  return {
    destination: sshTarget(fields.sshDestination),
    remotePort: Number(fields.jupyterPort),
    remoteHost: new URL(fields.jupyterIp ?? '').hostname,
  };
}

export function tunnelKey({ destination, remotePort, remoteHost }: TunnelRequest): string {
  return `${destination} ${remoteHost} ${remotePort}`;
}

/** The local port through which the server of `fields` is reached; 0 while there is none. */
export function tunnelPortFor(fields: AddressFields | null, state: TunnelState): number {
  const wanted = wantedTunnel(fields);
  return wanted !== null && state.destination === wanted.destination ? state.localPort : 0;
}

export type TunnelStep = 'open' | 'close' | 'keep';

/**
 * What the main window does about the tunnel: open the one the settings need when the host has
 * another or none (a failed open leaves none; the caller spaces its tries), close one the settings
 * no longer need, else leave the host's tunnel (and its own restarts) alone.
 */
export function planTunnel(
  wanted: TunnelRequest | null,
  opened: string | null,
  state: TunnelState,
): TunnelStep {
  if (wanted === null) return state.status === 'none' ? 'keep' : 'close';
  if (opened !== tunnelKey(wanted)) return 'open';
  if (state.status === 'none' || state.destination !== wanted.destination) return 'open';
  return 'keep';
}

interface TunnelStore {
  state: TunnelState;
  /** When `state` arrived (ms), for the count-down to the next try. */
  stateAt: number;
  /** The tunnel this window asked for last (tunnelKey). */
  opened: string | null;
  /** Why the last open failed; null once one succeeded. */
  openFailure: { problem: SshProblem; detail: string } | null;
  /** While above 0, a server change is being tried and the main window leaves the tunnel alone. */
  holds: number;
}

export const useTunnelStore = create<TunnelStore>()(() => ({
  state: noTunnel,
  stateAt: 0,
  opened: null,
  openFailure: null,
  holds: 0,
}));

function receive(state: TunnelState): void {
  useTunnelStore.setState({ state, stateAt: Date.now() });
}

/** Keeps this window's tunnel state current from the host; returns what stops it. */
export function followTunnel(): () => void {
  const { ssh } = host();
  let heard = false;
  const stop = ssh.onStateChanged((state) => {
    heard = true;
    receive(state);
  });
  void ssh.tunnelState().then(
    (state) => {
      if (!heard) receive(state);
    },
    (error: unknown) => console.error('Reading the SSH tunnel state failed', error),
  );
  return stop;
}

/** Opens the tunnel (the host ends any other) and answers its local port. */
export async function openTunnel(request: TunnelRequest): Promise<number> {
  useTunnelStore.setState({ opened: tunnelKey(request) });
  try {
    const { localPort } = await host().ssh.openTunnel({ ...request });
    useTunnelStore.setState({ openFailure: null });
    return localPort;
  } catch (error) {
    useTunnelStore.setState({ openFailure: sshRejection(error) });
    throw error;
  }
}

export async function closeTunnel(): Promise<void> {
  useTunnelStore.setState({ opened: null, openFailure: null });
  await host().ssh.closeTunnel();
}

/** Keeps the main window from changing the tunnel until the returned function is called. */
export function holdTunnel(): () => void {
  useTunnelStore.setState(({ holds }) => ({ holds: holds + 1 }));
  let released = false;
  return () => {
    if (released) return;
    released = true;
    useTunnelStore.setState(({ holds }) => ({ holds: holds - 1 }));
  };
}
