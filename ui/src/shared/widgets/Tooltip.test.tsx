import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ComponentProps } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Tooltip } from './Tooltip';

const PATH = 'demo-project/Trained models/run 1';

// A row that its owner can take away while the tooltip around it stays.
function Row({ shown, ...props }: { shown: boolean } & ComponentProps<'span'>) {
  return shown ? <span {...props}>run 1</span> : null;
}

function renderRow(followCursor: boolean) {
  // Without the fade, a closed tooltip leaves the page at once.
  const tree = (shown: boolean) => (
    <Tooltip
      title={PATH}
      placement="top"
      followCursor={followCursor}
      slotProps={{ transition: { timeout: 0 } }}
    >
      <Row shown={shown} />
    </Tooltip>
  );
  const view = render(tree(true));
  return { ...view, showRow: (shown: boolean) => view.rerender(tree(shown)) };
}

async function hover(element: HTMLElement) {
  fireEvent.mouseOver(element);
  return screen.findByRole('tooltip');
}

/** Where the tooltip's popper put it: the point its arrow side aims at. */
function placeOf(tooltip: HTMLElement) {
  const match = /translate\((-?[\d.]+)px, (-?[\d.]+)px\)/.exec(tooltip.style.transform);
  return match && { x: Number(match[1]), y: Number(match[2]) };
}

function placeAt(
  element: HTMLElement,
  rect: { left: number; top: number; width: number; height: number },
) {
  vi.spyOn(element, 'getBoundingClientRect').mockReturnValue(
    new DOMRect(rect.left, rect.top, rect.width, rect.height),
  );
  return element;
}

afterEach(() => {
  Reflect.deleteProperty(document, 'visibilityState');
  vi.restoreAllMocks();
});

describe('Tooltip', () => {
  // None of these reaches the element the tooltip belongs to: the pointer went to another window,
  // or the element went from under it.
  const leavings: [string, (showRow: (shown: boolean) => void) => void][] = [
    [
      'the window loses the focus',
      () => {
        act(() => {
          window.dispatchEvent(new Event('blur'));
        });
      },
    ],
    [
      'the page is hidden',
      () => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        act(() => {
          document.dispatchEvent(new Event('visibilitychange'));
        });
      },
    ],
    // A row that comes back has had no pointer over it: its old tooltip must not come back with it.
    // Each change of the row is a render of its own.
    [
      'its element goes',
      (showRow) => {
        showRow(false);
        showRow(true);
      },
    ],
  ];

  it.each(
    leavings.flatMap(([what, leave]) => [false, true].map((follow) => ({ what, leave, follow }))),
  )('closes when $what (following the cursor: $follow)', async ({ leave, follow }) => {
    const { showRow } = renderRow(follow);
    expect(await hover(screen.getByText('run 1'))).toHaveTextContent(PATH);
    leave(showRow);
    await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull());
  });

  it.each([
    { what: 'at its element', followCursor: false, open: undefined },
    { what: 'following the cursor', followCursor: true, open: undefined },
    { what: 'shown by its owner', followCursor: false, open: true },
  ])('lets clicks through to what lies under it ($what)', async ({ followCursor, open }) => {
    render(
      <Tooltip title={PATH} followCursor={followCursor} open={open}>
        <span>run 1</span>
      </Tooltip>,
    );
    if (open === undefined) fireEvent.mouseOver(screen.getByText('run 1'));
    expect(getComputedStyle(await screen.findByRole('tooltip')).pointerEvents).toBe('none');
  });

  // A text field is taken as showing its focus however the focus came; for a button, jsdom's guess
  // depends on the events sent before, in other tests too.
  it('opens on keyboard focus and names its element', async () => {
    render(
      <Tooltip title="Batch size" followCursor>
        <input />
      </Tooltip>,
    );
    await userEvent.tab();
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Batch size');
    expect(screen.getByRole('textbox', { name: 'Batch size' })).toHaveFocus();
  });

  describe('following the cursor', () => {
    it('follows the pointer over its element', async () => {
      renderRow(true);
      const row = placeAt(screen.getByText('run 1'), {
        left: 100,
        top: 300,
        width: 200,
        height: 24,
      });
      fireEvent.mouseMove(row, { clientX: 150, clientY: 310 });
      const tooltip = await hover(row);
      await waitFor(() => expect(placeOf(tooltip)).toEqual({ x: 150, y: 310 }));
      fireEvent.mouseMove(row, { clientX: 180, clientY: 312 });
      await waitFor(() => expect(placeOf(tooltip)).toEqual({ x: 180, y: 312 }));
    });

    // A click, a row appearing under a resting pointer or the keyboard opens the tooltip with no
    // pointer move over its element; another tooltip's last pointer place is not its own.
    it.each<[string, (element: HTMLElement) => Promise<unknown> | boolean]>([
      ['the pointer arriving without a move', (element) => fireEvent.mouseOver(element)],
      ['keyboard focus', () => userEvent.tab()],
    ])('sits at its element when opened by %s', async (_, openTooltip) => {
      render(
        <Tooltip title="elsewhere" followCursor slotProps={{ transition: { timeout: 0 } }}>
          <span>other row</span>
        </Tooltip>,
      );
      const other = screen.getByText('other row');
      fireEvent.mouseMove(other, { clientX: 5, clientY: 5 });
      await hover(other);
      fireEvent.mouseLeave(other);
      await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull());

      render(
        <Tooltip title={PATH} placement="top" followCursor>
          <input />
        </Tooltip>,
      );
      const field = placeAt(screen.getByRole('textbox'), {
        left: 100,
        top: 300,
        width: 200,
        height: 24,
      });
      await openTooltip(field);
      const tooltip = await screen.findByRole('tooltip');
      // Along the element's top edge (jsdom has no viewport to centre it in).
      await waitFor(() => expect(placeOf(tooltip)?.y).toBe(300));
      expect(placeOf(tooltip)?.x).toBeGreaterThanOrEqual(100);
      expect(placeOf(tooltip)?.x).toBeLessThanOrEqual(300);
    });
  });
});
