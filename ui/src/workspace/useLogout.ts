import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { logoutFromSettingsMenu, logoutFromTray } from './logout';

/** Both sign-out sequences, bound to this window's router and query cache. */
export function useLogout(): {
  logoutFromSettingsMenu: () => Promise<void>;
  logoutFromTray: () => Promise<void>;
} {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const fromSettingsMenu = useCallback(
    () => logoutFromSettingsMenu({ queryClient, navigate }),
    [queryClient, navigate],
  );
  const fromTray = useCallback(() => logoutFromTray({ navigate }), [navigate]);
  return { logoutFromSettingsMenu: fromSettingsMenu, logoutFromTray: fromTray };
}
