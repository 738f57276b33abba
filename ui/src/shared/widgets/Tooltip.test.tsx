import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Tooltip } from './Tooltip';

async function renderOpenTooltip(followCursor: boolean) {
  render(
    // Without the fade, a closed tooltip leaves the page at once.
    <Tooltip
      title="demo-project/Trained models/run 1"
      followCursor={followCursor}
      slotProps={{ transition: { timeout: 0 } }}
    >
      <span>run 1</span>
    </Tooltip>,
  );
  fireEvent.mouseOver(screen.getByText('run 1'));
  expect(await screen.findByRole('tooltip')).toHaveTextContent('demo-project/Trained models/run 1');
}

describe('Tooltip', () => {
  // None of these reaches the element the tooltip belongs to: the pointer went to another window.
  const leavings: [string, () => void][] = [
    ['the window loses the focus', () => window.dispatchEvent(new Event('blur'))],
    ['the pointer leaves the page', () => fireEvent.mouseLeave(document.documentElement)],
    [
      'the page is hidden',
      () => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      },
    ],
  ];

  it.each(
    leavings.flatMap(([what, leave]) => [false, true].map((follow) => ({ what, leave, follow }))),
  )('closes when $what (following the cursor: $follow)', async ({ leave, follow }) => {
    await renderOpenTooltip(follow);
    act(leave);
    await act(() => new Promise((resolve) => setTimeout(resolve, 400)));
    expect(screen.queryByRole('tooltip')).toBeNull();
    Reflect.deleteProperty(document, 'visibilityState');
  });
});
