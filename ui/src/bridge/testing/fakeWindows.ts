// Adds working windows to the fake host: open labels, window creation, focus and the focus
// notices of this page's window, so that openers and focus-driven code can be unit-tested.
import type { WindowOptions } from '../hostApi';
import type { FakeHost } from './fakeHost';

export interface FakeWindows {
  /** Labels of the open windows; "main" is open from the start. */
  open: string[];
  created: WindowOptions[];
  focused: string[];
  /** When set, `create` and `focus` fail with this text, like a refusing platform. */
  failure: string | null;
  /** Delivers a focus notice of this page's window to every subscriber. */
  setFocus(focused: boolean): void;
  /** How many focus-notice subscriptions are active. */
  focusSubscribers(): number;
  /** Closes a window as its user would, telling every labels subscriber. */
  closeWindow(label: string): void;
}

export function addFakeWindows(fake: FakeHost): FakeWindows {
  const subscribers = new Set<(focused: boolean) => void>();
  const labelSubscribers = new Set<(labels: string[]) => void>();
  const labelsChanged = () => {
    for (const subscriber of [...labelSubscribers]) subscriber([...windows.open]);
  };
  const refuse = (): Promise<void> =>
    windows.failure === null ? Promise.resolve() : Promise.reject(new Error(windows.failure));

  const windows: FakeWindows = {
    open: ['main'],
    created: [],
    focused: [],
    failure: null,
    setFocus: (focused) => {
      for (const subscriber of [...subscribers]) subscriber(focused);
    },
    focusSubscribers: () => subscribers.size,
    closeWindow: (label) => {
      windows.open = windows.open.filter((open) => open !== label);
      labelsChanged();
    },
  };

  fake.api.window = {
    ...fake.api.window,
    labels: () => [...windows.open],
    create: async (options) => {
      await refuse();
      if (windows.open.includes(options.label)) {
        throw new Error(`a window labelled ${options.label} exists already`);
      }
      windows.created.push(options);
      windows.open.push(options.label);
      labelsChanged();
    },
    onLabelsChanged: (action) => {
      labelSubscribers.add(action);
      return () => {
        labelSubscribers.delete(action);
      };
    },
    focus: async (label) => {
      await refuse();
      if (!windows.open.includes(label)) throw new Error(`no window labelled ${label}`);
      windows.focused.push(label);
    },
    onFocusChanged: (action) => {
      subscribers.add(action);
      return () => {
        subscribers.delete(action);
      };
    },
  };
  return windows;
}
