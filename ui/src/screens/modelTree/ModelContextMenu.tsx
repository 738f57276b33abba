import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';

export interface MenuTarget {
  path: string;
  x: number;
  y: number;
}

/** The right-click menu of a model row, opened just right of and above the pointer. */
export function ModelContextMenu({
  target,
  onClose,
  onDelete,
}: {
  target: MenuTarget | null;
  onClose: () => void;
  onDelete: (path: string) => void;
}) {
  return (
    <Menu
      open={target !== null}
      onClose={onClose}
      anchorReference="anchorPosition"
      anchorPosition={target ? { left: target.x + 2, top: target.y - 6 } : undefined}
      slotProps={{
        // The menu's backdrop takes the next right click, on the same row too: it closes the menu.
        backdrop: {
          onContextMenu: (event) => {
            event.preventDefault();
            onClose();
          },
        },
      }}
    >
      <MenuItem
        onClick={() => {
          if (target) onDelete(target.path);
        }}
      >
        Delete
      </MenuItem>
    </Menu>
  );
}
