import MuiTooltip, { type TooltipProps } from '@mui/material/Tooltip';
import { type SyntheticEvent, useEffect, useState } from 'react';

/**
 * MUI's tooltip, closed whenever the page loses the pointer or the focus. The tooltip closes on
 * its element's own mouse leave, which never comes when the pointer goes to another native window
 * (a task window opening under it): the page sees no more pointer events at all. Left open, a
 * cursor-following tooltip then sat at a stale place, at worst the window's top-left corner.
 *
 * A tooltip opened by focus rather than by the pointer sits at its element: the pointer's place is
 * not where the user looks then. One whose `open` its owner sets is left as its owner has it.
 */
export function Tooltip(props: TooltipProps) {
  return props.open === undefined ? <ClosingTooltip {...props} /> : <MuiTooltip {...props} />;
}

function ClosingTooltip({ followCursor = false, onOpen, onClose, ...props }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [byPointer, setByPointer] = useState(false);
  const [pointerMoved, setPointerMoved] = useState(false);

  useEffect(() => {
    if (!open) return undefined;
    const close = () => setOpen(false);
    const closeWhenHidden = () => {
      if (document.visibilityState === 'hidden') close();
    };
    const root = document.documentElement;
    window.addEventListener('blur', close);
    root.addEventListener('mouseleave', close);
    document.addEventListener('visibilitychange', closeWhenHidden);
    return () => {
      window.removeEventListener('blur', close);
      root.removeEventListener('mouseleave', close);
      document.removeEventListener('visibilitychange', closeWhenHidden);
    };
  }, [open]);

  // The cursor's place is learnt from moves over the element; a click or a row appearing under a
  // resting pointer opens the tooltip before any, which would place it at the last place known,
  // at first the window's top-left corner. Until the pointer moves, it sits at its element.
  const awaitsMove = open && followCursor && byPointer && !pointerMoved;
  useEffect(() => {
    if (!awaitsMove) return undefined;
    const moved = () => setPointerMoved(true);
    document.addEventListener('mousemove', moved);
    return () => document.removeEventListener('mousemove', moved);
  }, [awaitsMove]);

  const handleOpen = (event: SyntheticEvent) => {
    setByPointer(event.type !== 'focus');
    setPointerMoved(false);
    setOpen(true);
    onOpen?.(event);
  };
  const handleClose = (event: Event | SyntheticEvent) => {
    setOpen(false);
    onClose?.(event);
  };

  return (
    <MuiTooltip
      {...props}
      open={open}
      onOpen={handleOpen}
      onClose={handleClose}
      followCursor={followCursor && byPointer && pointerMoved}
    />
  );
}
