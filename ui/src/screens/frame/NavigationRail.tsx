import Box from '@mui/material/Box';
import { useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { palette } from '../../shared/widgets/palette';
import { useSettingsStore } from '../../workspace/settingsStore';
import { AddIcon, GuideIcon, ListIcon, SettingsIcon } from '../../shared/widgets/icons';
import { RailTile } from './RailTile';
import { SettingsMenu } from './SettingsMenu';

export const RAIL_WIDTH = 88;

function Logo() {
  return (
    <Box
      aria-label="Halyard"
      sx={{
        width: 56,
        height: 56,
        borderRadius: 2,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: palette.primary[500],
        color: palette.white,
        fontWeight: 700,
        fontSize: 28,
      }}
    >
      H
    </Box>
  );
}

export function NavigationRail({
  onNewProject,
  onServerHost,
  onLogout,
}: {
  onNewProject: () => void;
  onServerHost: () => void;
  onLogout: () => void;
}) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const jupyterIp = useSettingsStore((state) => state.config?.jupyterIp);
  const [settingsAnchor, setSettingsAnchor] = useState<HTMLElement | null>(null);

  // Without a server a project cannot be made; the list page asks for the server first.
  const onNew = () => {
    if (jupyterIp) onNewProject();
    else void navigate('/main/list');
  };

  return (
    <Box
      component="nav"
      sx={{
        width: RAIL_WIDTH,
        flexShrink: 0,
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 1.5,
        py: 2,
        backgroundColor: palette.black[800],
      }}
    >
      <Logo />
      <RailTile
        icon={<GuideIcon />}
        label="Guide"
        to="/main/guide"
        selected={pathname === '/main/guide'}
      />
      <RailTile
        icon={<ListIcon />}
        label="List"
        to="/main/list"
        selected={pathname === '/main/list'}
      />
      <RailTile icon={<AddIcon />} label="New" onClick={onNew} />
      <Box sx={{ flex: 1 }} />
      <RailTile
        icon={<SettingsIcon />}
        label="Settings"
        showLabel={false}
        selected={settingsAnchor !== null}
        onClick={(event) => setSettingsAnchor(event.currentTarget)}
      />
      <SettingsMenu
        anchor={settingsAnchor}
        onClose={() => setSettingsAnchor(null)}
        onServerHost={onServerHost}
        onLogout={onLogout}
      />
    </Box>
  );
}
