import Box from '@mui/material/Box';
import LinearProgress from '@mui/material/LinearProgress';
import { type ReactNode, useCallback, useEffect, useMemo, useState } from 'react';
import { Outlet, useLocation } from 'react-router';
import { invokeCommand } from '../../bridge/host';
import { palette } from '../../shared/widgets/palette';
import { useContentsStore } from '../../workspace/contentsModel';
import { hasServer } from '../../workspace/connection';
import { useFocusPolling, useProjectContents } from '../../workspace/contentsPollingHooks';
import { useSettingsStore } from '../../workspace/settingsStore';
import { useSshTunnelKeeper } from '../../workspace/sshTunnelHooks';
import { useLogout } from '../../workspace/useLogout';
import { BusyOverlay } from '../../shared/widgets/BusyOverlay';
import { WarningToastContainer } from '../../shared/widgets/WarningToast';
import type { MainFrameContext } from './mainFrameContext';
import { ConnectionNotice } from './ConnectionNotice';
import { NavigationRail } from './NavigationRail';
import { useEventHub } from './useEventHub';
import { logFailure } from '../../bridge/errors';
import { lazyDialog } from '../../shared/widgets/lazyDialog';

const ServerHostDialog = lazyDialog(
  () => import('../../workspace/setup/ServerHostDialog'),
  'ServerHostDialog',
);
const NewProjectDialog = lazyDialog(
  () => import('../../workspace/setup/NewProjectDialog'),
  'NewProjectDialog',
);

/** Asks for the server whenever the list page is shown, or the settings change, without one. */
function useServerHostPrompt(pathname: string, open: () => void): void {
  const config = useSettingsStore((state) => state.config);
  const initialized = useSettingsStore((state) => state.initialized);
  useEffect(() => {
    if (pathname.includes('/main/list') && initialized && !hasServer(config)) open();
  }, [pathname, config, initialized, open]);
}

/**
 * The main window's frame for every "/main" page: rail, side panel (the model tree) and the page
 * itself. The guide page shows no side panel.
 */
export function MainFrame({ sidePanel }: { sidePanel: ReactNode }) {
  const { pathname } = useLocation();
  const [isServerHostOpen, setIsServerHostOpen] = useState(false);
  const [isNewProjectOpen, setIsNewProjectOpen] = useState(false);
  const { logoutFromSettingsMenu, logoutFromTray } = useLogout();

  useEffect(() => {
    invokeCommand('change_main_window_size', { width: 1200, height: 800 }).catch(
      logFailure('Resizing the main window failed'),
    );
  }, []);
  useFocusPolling();
  useSshTunnelKeeper();
  useEventHub(() => {
    logoutFromTray().catch(logFailure('Signing out from the tray failed'));
  });
  const { isContentsLoading, isFirstLoading } = useProjectContents();
  // Only a load the user waits for blocks the window: the first one of a project and the user's
  // own Refresh. Background fetches show a thin bar and leave every click to the page.
  const isUserRefreshing = useContentsStore((state) => state.userRefreshes > 0);
  const blocking = isFirstLoading || isUserRefreshing;

  const openServerHost = useCallback(() => setIsServerHostOpen(true), []);
  useServerHostPrompt(pathname, openServerHost);
  const frameContext: MainFrameContext = useMemo(
    () => ({ openNewProject: () => setIsNewProjectOpen(true), openServerHost }),
    [openServerHost],
  );

  const showsSidePanel = pathname !== '/main/guide';
  return (
    <Box
      sx={{
        display: 'flex',
        flexDirection: 'column',
        width: '100vw',
        height: '100vh',
        userSelect: 'none',
        backgroundColor: palette.black[500],
      }}
    >
      {/* The connection notice takes its own room below, so it never covers the tree's last rows. */}
      <Box sx={{ display: 'flex', flex: 1, minHeight: 0 }}>
        <NavigationRail
          onNewProject={() => setIsNewProjectOpen(true)}
          onServerHost={openServerHost}
          onLogout={() => {
            logoutFromSettingsMenu().catch(logFailure('Signing out failed'));
          }}
        />
        {showsSidePanel && sidePanel}
        <Box component="main" sx={{ flex: 1, minWidth: 0, height: '100%', overflow: 'auto' }}>
          <Outlet context={frameContext} />
        </Box>
      </Box>
      {isContentsLoading && !blocking && (
        <LinearProgress
          data-testid="background-refresh"
          aria-label="Refreshing the project"
          sx={{ position: 'fixed', top: 0, left: 0, right: 0, height: 2, pointerEvents: 'none' }}
        />
      )}
      <ConnectionNotice />
      <BusyOverlay open={blocking} />
      {/* One for the window, so that a toast outlives the page that raised it. */}
      <WarningToastContainer />
      <ServerHostDialog open={isServerHostOpen} onClose={() => setIsServerHostOpen(false)} />
      <NewProjectDialog open={isNewProjectOpen} onClose={() => setIsNewProjectOpen(false)} />
    </Box>
  );
}
