import Button from '@mui/material/Button';
import { useEffect, useState } from 'react';
import { ExpandIcon } from '../../shared/widgets/icons';

/**
 * Below this share of the code panel in view, the code counts as below the fold: what shows is a
 * strip of its frame, not its code (the Train window at 872 by 800 shows some 20 px of it).
 */
const SHOWN_SHARE = 0.25;

/** Whether `element` lies (nearly) wholly below what its scrolling ancestors show. */
function useBelowTheFold(element: HTMLElement | null): boolean {
  const [below, setBelow] = useState(false);
  useEffect(() => {
    if (element === null || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver(
      ([entry]) => {
        const top = entry.rootBounds?.top ?? 0;
        // Its top inside or under the view: the rest is below, not scrolled past above.
        setBelow(entry.intersectionRatio < SHOWN_SHARE && entry.boundingClientRect.top > top);
      },
      { threshold: [0, SHOWN_SHARE] },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return below;
}

/**
 * A small button above the window's Run bar while the example code sits below the fold (a task
 * window of 872 by 800 shows the form only): it tells that the code is there and scrolls to it.
 */
export function ExampleCodeHint({ target }: { target: HTMLElement | null }) {
  const below = useBelowTheFold(target);
  if (!below || target === null) return null;
  return (
    <Button
      size="small"
      variant="contained"
      color="secondary"
      endIcon={<ExpandIcon />}
      onClick={() => target.scrollIntoView({ behavior: 'smooth', block: 'end' })}
      sx={{
        position: 'fixed',
        bottom: 80,
        left: '50%',
        transform: 'translateX(-50%)',
        zIndex: 1,
        borderRadius: 4,
        boxShadow: 4,
      }}
    >
      Example code below
    </Button>
  );
}
