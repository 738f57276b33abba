import { useEffect, useRef } from 'react';
import type { HostApi, HostEvent, Json } from './hostApi';

/** The host bridge of this window; throws when the page runs outside the app (e.g. a browser tab). */
export function host(): HostApi {
  const bridge = window.__host;
  if (!bridge) {
    throw new Error(
      'The host bridge (window.__host) is missing: this page only works inside the app that serves it.',
    );
  }
  return bridge;
}

export function invokeCommand(command: string, args?: Record<string, Json>): Promise<Json> {
  return host().invoke(command, args);
}

/** Sends an event to every window, this one included, and to the host. */
export function emitEvent(name: string, payload?: Json): Promise<void> {
  return host().event.emit(name, payload);
}

/** Listens for an event until the returned function is called. */
export function listenEvent(name: string, action: (payload: Json | undefined) => void): () => void {
  const bridge = host();
  const handle = bridge.event.listen(name, (event: HostEvent) => {
    action(event.payload);
  });
  return () => {
    bridge.event.unlisten(handle);
  };
}

/**
 * Listens for an event for as long as the calling component is shown. The latest `action` is
 * used, so callers need not memoise it and the listener is not re-registered on every render.
 */
export function useHostEvent(name: string, action: (payload: Json | undefined) => void): void {
  const latest = useRef(action);
  useEffect(() => {
    latest.current = action;
  });
  useEffect(
    () =>
      listenEvent(name, (payload) => {
        latest.current(payload);
      }),
    [name],
  );
}
