import { type ReactNode, useEffect } from 'react';
import { installNavigationGuard } from './navigationGuard';

export function NavigationGuard({ children }: { children: ReactNode }) {
  useEffect(installNavigationGuard, []);
  return children;
}
