import { useEffect, useRef } from 'react';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { useContentsStore } from '../../workspace/contentsModel';
import { automaticSelection } from './modelTreeData';

/**
 * Selects a trained model whenever the listing holds models and none is selected. A listing is
 * tried once, so a selection that cannot be made is not tried again and again; a selection that
 * is cleared later (a project switch, a deleted model) is made again, even from a listing that
 * was tried before (a project that comes back with its cached listing).
 */
export function useAutomaticSelection(
  contents: readonly ContentsEntry[] | null,
  hasModel: boolean,
): void {
  const triedFor = useRef<readonly ContentsEntry[] | null>(null);
  useEffect(() => {
    if (hasModel) {
      triedFor.current = null;
      return;
    }
    if (contents === null || contents.length === 0) return;
    if (triedFor.current === contents) return;
    triedFor.current = contents;
    const path = automaticSelection(contents);
    if (path !== undefined) useContentsStore.getState().setSelectedPath(path);
  }, [contents, hasModel]);
}
