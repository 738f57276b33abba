import { useEffect, useRef } from 'react';
import type { ContentsEntry } from '../../workspace/contentsEntry';
import { useContentsStore } from '../../workspace/contentsModel';
import { automaticSelection } from './modelTreeData';

/**
 * Selects a trained model whenever the listing holds models and none is selected. A model folder
 * whose result file is not written yet gives no record, so it is tried once per listing rather
 * than again and again; the next listing tries again, by when the file may be there.
 */
export function useAutomaticSelection(contents: ContentsEntry[] | null): void {
  const hasModel = useContentsStore((state) => state.selectedModelInfo.modelInfo !== undefined);
  const triedFor = useRef<ContentsEntry[] | null>(null);
  useEffect(() => {
    if (hasModel || contents === null || contents.length === 0) return;
    if (triedFor.current === contents) return;
    triedFor.current = contents;
    const path = automaticSelection(contents);
    if (path !== undefined) useContentsStore.getState().setSelectedModelInfo(path);
  }, [contents, hasModel]);
}
