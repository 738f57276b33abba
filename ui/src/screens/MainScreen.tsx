// The main window's screen: the frame with the model tree beside the page of the route.

import { QueryClientProvider } from '@tanstack/react-query';
import { useState } from 'react';
import { MainFrame } from './frame/MainFrame';
import { ModelTree } from './modelTree/ModelTree';
import { createQueryClient } from '../shared/queryClient';
import { TreeReadingProvider } from '../workspace/treeReadingContext';

export function MainScreen() {
  return <MainFrame sidePanel={<ModelTree />} />;
}

/**
 * The screen of the "/main" route with its query cache. Only the main window fetches through the
 * cache, so the cache's library loads with this screen, not in every window's frame. The cache
 * lives as long as the screen: the pages under "/main" share it, and a new sign-in starts with an
 * empty one. The reading of its project trees lives as long, shared by every view that derives
 * from them.
 */
export function MainRoute() {
  const [queryClient] = useState(createQueryClient);
  return (
    <QueryClientProvider client={queryClient}>
      <TreeReadingProvider>
        <MainScreen />
      </TreeReadingProvider>
    </QueryClientProvider>
  );
}
