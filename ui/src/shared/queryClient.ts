import { QueryClient } from '@tanstack/react-query';

// Each window has its own cache. Answers are stale at once and never retried; refetching on focus
// is left to the host's focus notices, which a web view's own focus events do not match.
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 0, retry: false, refetchOnWindowFocus: false },
      mutations: { retry: false },
    },
  });
}
