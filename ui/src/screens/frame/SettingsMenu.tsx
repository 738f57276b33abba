import ListItemIcon from '@mui/material/ListItemIcon';
import ListItemText from '@mui/material/ListItemText';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import type { ReactNode } from 'react';
import { AccountIcon, LogoutIcon, ServerIcon } from '../../shared/widgets/icons';
import { openPortalSignIn } from '../../shared/portalPages';

interface Entry {
  label: string;
  icon: ReactNode;
  action: () => void;
}

/** The gear's pop-up: account portal, server address and logout. */
export function SettingsMenu({
  anchor,
  onClose,
  onServerHost,
  onLogout,
}: {
  anchor: HTMLElement | null;
  onClose: () => void;
  onServerHost: () => void;
  onLogout: () => void;
}) {
  const entries: Entry[] = [
    { label: 'Account', icon: <AccountIcon />, action: openPortalSignIn },
    { label: 'Server Host', icon: <ServerIcon />, action: onServerHost },
    { label: 'Logout', icon: <LogoutIcon />, action: onLogout },
  ];
  return (
    <Menu
      anchorEl={anchor}
      open={anchor !== null}
      onClose={onClose}
      anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
      transformOrigin={{ vertical: 'bottom', horizontal: 'left' }}
    >
      {entries.map(({ label, icon, action }) => (
        <MenuItem
          key={label}
          onClick={() => {
            onClose();
            action();
          }}
        >
          <ListItemIcon>{icon}</ListItemIcon>
          <ListItemText>{label}</ListItemText>
        </MenuItem>
      ))}
    </Menu>
  );
}
