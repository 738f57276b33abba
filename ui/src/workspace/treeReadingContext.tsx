// The reading of a window's project trees, shared by the views of its query cache: what one view
// has parsed and indexed, the others and the next poll find ready.

import { createContext, type ReactNode, useContext, useState } from 'react';
import { TreeReading } from './treeReading';

const TreeReadingContext = createContext<TreeReading | null>(null);

export function TreeReadingProvider({ children }: { children: ReactNode }) {
  const [reading] = useState(() => new TreeReading());
  return <TreeReadingContext.Provider value={reading}>{children}</TreeReadingContext.Provider>;
}

/** The window's reading; outside a provider (a view rendered on its own) a reading of its own. */
export function useTreeReading(): TreeReading {
  const shared = useContext(TreeReadingContext);
  const [own] = useState(() => shared ?? new TreeReading());
  return shared ?? own;
}
