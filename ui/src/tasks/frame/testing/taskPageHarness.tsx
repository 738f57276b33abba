// A task page under test: a fake host whose window closes are recorded, a server whose terminals
// are made on request and whose sockets the test opens and feeds, fake timers, and the preset
// delivered as the main window would.

import { act, fireEvent, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { emitEvent } from '../../../bridge/host';
import type { Json } from '../../../bridge/hostApi';
import { type FakeHost, installFakeHost } from '../../../bridge/testing/fakeHost';
import {
  type FakeSocket,
  type FakeTransport,
  fakeTransport,
  jsonResponse,
} from '../../../bridge/testing/fakeTransport';
import type { TaskType } from '../../../shared/vocabulary';
import { TransportProvider } from '../../../workspace/connectionContext';
import { useSettingsStore } from '../../../workspace/settingsStore';

export interface TaskPageHarness {
  host: FakeHost;
  transport: FakeTransport;
  /** Labels of the windows the page closed. */
  closed: string[];
  /** Contents paths the fake server holds; every other contents path is missing. */
  folders: Set<string>;
}

/** Call in `beforeEach`; `tearDownTaskPage` in `afterEach`. */
export function setUpTaskPage(task: TaskType): TaskPageHarness {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  const host = installFakeHost();
  const closed: string[] = [];
  host.api.window = {
    ...host.api.window,
    label: task.charAt(0).toUpperCase() + task.slice(1),
    close: (label) => {
      closed.push(label);
      return Promise.resolve();
    },
    focus: () => Promise.resolve(),
  };
  let terminals = 0;
  const folders = new Set<string>();
  const transport = fakeTransport((request) => {
    const contents = /\/api\/contents\/([^?]*)/.exec(request.url);
    if (request.method === 'GET' && contents !== null) {
      const path = decodeURIComponent(contents[1] ?? '');
      return folders.has(path)
        ? jsonResponse(200, { name: path.split('/').at(-1), path, type: 'directory', content: [] })
        : jsonResponse(404, { message: `No such file or directory: ${path}` });
    }
    if (request.method === 'GET') return jsonResponse(200, []);
    terminals += 1;
    return jsonResponse(200, { name: String(terminals), last_activity: new Date().toISOString() });
  });
  useSettingsStore.setState({
    config: { jupyterIp: 'http://gpu', jupyterPort: '8888', username: 'u@x.io', password: 'pw' },
  });
  return { host, transport, closed, folders };
}

export function tearDownTaskPage(): void {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__host;
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
}

/** Lets pending promises and timers due now run. */
export async function settle(): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

export async function pass(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** Shows `page` with the harness's server, then sends it `preset` as the main window would. */
export async function showTaskPage(
  { transport }: TaskPageHarness,
  task: TaskType,
  page: ReactNode,
  preset: unknown,
): Promise<void> {
  render(<TransportProvider transport={transport}>{page}</TransportProvider>);
  await settle();
  await sendPreset(task, preset);
}

export async function sendPreset(task: TaskType, preset: unknown): Promise<void> {
  await act(() => emitEvent(`data-transfer-${task}`, preset as Json));
  await settle();
}

export async function typeInto(field: HTMLElement, text: string): Promise<void> {
  fireEvent.change(field, { target: { value: text } });
  await settle();
}

export async function click(element: HTMLElement): Promise<void> {
  fireEvent.click(element);
  await settle();
}

/** Opens every terminal socket made so far, so that the page types its scripts. */
export async function openSockets({ transport }: TaskPageHarness): Promise<FakeSocket[]> {
  for (const socket of transport.sockets) {
    await act(async () => {
      socket.handlers.onOpen();
      await Promise.resolve();
    });
  }
  await settle();
  return transport.sockets;
}

/** The script text typed into `socket` (after the line that turns the history off). */
export function typedScript(socket: FakeSocket): string {
  const [, text] = JSON.parse(socket.sent[1]) as [string, string];
  return text;
}

/** Feeds `socket` an output frame holding `text`. */
export function output(socket: FakeSocket, text: string): void {
  socket.handlers.onMessage(JSON.stringify(['stdout', `${text}\r\n`]));
}
