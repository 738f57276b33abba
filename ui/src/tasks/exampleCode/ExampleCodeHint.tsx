import Button from '@mui/material/Button';
import { useEffect, useState } from 'react';
import { ExpandIcon } from '../../shared/widgets/icons';

/** Whether `element` lies wholly below what its scrolling ancestors show. */
function useBelowTheFold(element: HTMLElement | null): boolean {
  const [below, setBelow] = useState(false);
  useEffect(() => {
    if (element === null || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver(([entry]) => {
      const bottom = entry.rootBounds?.bottom ?? window.innerHeight;
      setBelow(!entry.isIntersecting && entry.boundingClientRect.top >= bottom);
    });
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
