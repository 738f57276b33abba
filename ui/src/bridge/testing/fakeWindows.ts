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
}

export function addFakeWindows(fake: FakeHost): FakeWindows {
  const subscribers = new Set<(focused: boolean) => void>();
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
