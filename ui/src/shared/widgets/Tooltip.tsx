import type { PopperProps } from '@mui/material/Popper';
import MuiTooltip, { type TooltipProps as MuiTooltipProps } from '@mui/material/Tooltip';
import { type SyntheticEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';

/**
 * MUI's tooltip props, less the choice of an interactive tooltip: a tooltip here never takes a
 * click meant for what lies under it. A tree row's path tooltip sits just above the row, over the
 * row before it.
 */
export type TooltipProps = Omit<MuiTooltipProps, 'disableInteractive' | 'slotProps'> & {
  slotProps?: Omit<NonNullable<MuiTooltipProps['slotProps']>, 'popper'> & {
    popper?: Partial<PopperProps>;
  };
};

/**
 * The app's tooltip. One whose `open` its owner sets is shown as its owner has it; any other closes
 * when the window loses the focus, when the page is hidden and when its element goes, besides
 * MUI's own closing on the pointer leaving the element. The pointer leaving for another native
 * window (a task window opening under it) brings the page no pointer event at all, so MUI's tooltip
 * stayed open in the main window, over whatever came there.
 */
export function Tooltip(props: TooltipProps) {
  if (props.open !== undefined) return <MuiTooltip {...props} disableInteractive />;
  return <ClosingTooltip {...props} />;
}

type Point = { x: number; y: number };
type PopperInstance = { update: () => unknown };

function ClosingTooltip({
  followCursor = false,
  onOpen,
  onClose,
  slotProps,
  ...props
}: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const pointer = useRef<Point | null>(null);
  const popper = useRef<PopperInstance | null>(null);
  const holdPopper = useCallback((instance: PopperInstance | null) => {
    popper.current = instance;
  }, []);

  const close = useCallback(() => {
    pointer.current = null;
    setOpen(false);
  }, []);

  useEffect(() => {
    if (!open) return undefined;
    const closeWhenHidden = () => {
      if (document.visibilityState === 'hidden') close();
    };
    window.addEventListener('blur', close);
    document.addEventListener('visibilitychange', closeWhenHidden);
    return () => {
      window.removeEventListener('blur', close);
      document.removeEventListener('visibilitychange', closeWhenHidden);
    };
  }, [open, close]);

  const holdAnchor = useCallback(
    (node: HTMLElement | null) => {
      setAnchor(node);
      if (node === null) close();
    },
    [close],
  );

  // MUI's own cursor following keeps one pointer place for all its tooltips, learnt from pointer
  // moves over their elements; a click or a row appearing under a resting pointer opens a tooltip
  // before any move over its element, which put it at a stale place, at first the window's
  // top-left corner. Here each tooltip learns its own, and sits at its element until it has one.
  useEffect(() => {
    if (!followCursor || anchor === null) return undefined;
    const follow = (event: MouseEvent) => {
      pointer.current = { x: event.clientX, y: event.clientY };
      popper.current?.update();
    };
    anchor.addEventListener('mousemove', follow);
    return () => anchor.removeEventListener('mousemove', follow);
  }, [followCursor, anchor]);

  const cursorAnchor = useMemo(
    () =>
      anchor && {
        getBoundingClientRect: () =>
          pointer.current
            ? new DOMRect(pointer.current.x, pointer.current.y, 0, 0)
            : anchor.getBoundingClientRect(),
      },
    [anchor],
  );

  const handleOpen = (event: SyntheticEvent) => {
    setOpen(true);
    onOpen?.(event);
  };
  const handleClose = (event: Event | SyntheticEvent) => {
    close();
    onClose?.(event);
  };

  const popperSlot = followCursor
    ? { ...slotProps?.popper, anchorEl: cursorAnchor, popperRef: holdPopper }
    : slotProps?.popper;

  return (
    <MuiTooltip
      {...props}
      ref={holdAnchor}
      open={open}
      onOpen={handleOpen}
      onClose={handleClose}
      disableInteractive
      slotProps={{ ...slotProps, popper: popperSlot }}
    />
  );
}
