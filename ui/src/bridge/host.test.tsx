import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { Json } from './hostApi';
import { emitEvent, host, useHostEvent } from './host';
import { installFakeHost } from './testing/fakeHost';

afterEach(() => {
  delete window.__host;
});

function Listener({ received }: { received: (Json | undefined)[] }) {
  useHostEvent('refresh-contents', (payload) => received.push(payload));
  return null;
}

describe('host bridge client', () => {
  it('says plainly when the page runs outside the app', () => {
    expect(() => host()).toThrow(/host bridge \(window.__host\) is missing/);
  });

  it('listens for as long as the component is shown', async () => {
    installFakeHost();
    const received: (Json | undefined)[] = [];
    const { unmount } = render(<Listener received={received} />);

    await act(() => emitEvent('refresh-contents', 'first'));
    await act(() => emitEvent('other-event', 'ignored'));
    unmount();
    await act(() => emitEvent('refresh-contents', 'after'));

    expect(received).toEqual(['first']);
  });
});
