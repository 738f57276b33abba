// The main window's screen: the frame with the model tree beside the page of the route.

import { QueryClientProvider } from '@tanstack/react-query';
import { useState } from 'react';
import { MainFrame } from './frame/MainFrame';
import { ModelTree } from './modelTree/ModelTree';
import { createQueryClient } from '../shared/queryClient';

export function MainScreen() {
  return <MainFrame sidePanel={<ModelTree />} />;
}

/**
 * The screen of the "/main" route with its query cache. Only the main window fetches through the
 * cache, so the cache's library loads with this screen, not in every window's frame. The cache
 * lives as long as the screen: the pages under "/main" share it, and a new sign-in starts with an
 * empty one.
 */
export function MainRoute() {
  const [queryClient] = useState(createQueryClient);
  return (
    <QueryClientProvider client={queryClient}>
      <MainScreen />
    </QueryClientProvider>
  );
}
