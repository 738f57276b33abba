import Fab from '@mui/material/Fab';
import ListItemIcon from '@mui/material/ListItemIcon';
import ListItemText from '@mui/material/ListItemText';
import ListSubheader from '@mui/material/ListSubheader';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import { useState } from 'react';
import type { TaskType } from '../../shared/vocabulary';
import { AddIcon } from '../../shared/widgets/icons';
import { taskDefinitions } from '../../tasks/taskTable';

/** Its edges' distance from the window's right and bottom edges. */
export const NEW_TASK_BUTTON_INSET = 48;
/** Between the menu's bottom and the button's top. */
const MENU_GAP = 10;

const groups: { heading: string; tasks: TaskType[] }[] = [
  { heading: 'New training', tasks: ['train'] },
  { heading: 'Optimization', tasks: ['compress', 'convert', 'benchmark'] },
];

/**
 * The round button at the bottom right and its menu of new tasks, opened above it. The menu's
 * open state belongs to the page, which also opens it from the "Optimizing model" link.
 */
export function NewTaskMenu({
  open,
  onOpen,
  onClose,
  onChoose,
}: {
  open: boolean;
  onOpen: () => void;
  onClose: () => void;
  onChoose: (task: TaskType) => void;
}) {
  const [anchor, setAnchor] = useState<HTMLButtonElement | null>(null);
  return (
    <>
      <Fab
        ref={setAnchor}
        color="primary"
        aria-label="New task"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => (open ? onClose() : onOpen())}
        sx={{ position: 'fixed', right: NEW_TASK_BUTTON_INSET, bottom: NEW_TASK_BUTTON_INSET }}
      >
        <AddIcon />
      </Fab>
      <Menu
        open={open && anchor !== null}
        anchorEl={anchor}
        onClose={onClose}
        anchorOrigin={{ vertical: 'top', horizontal: 'right' }}
        transformOrigin={{ vertical: 'bottom', horizontal: 'right' }}
        slotProps={{
          paper: { sx: { mt: `-${MENU_GAP}px`, minWidth: 200 } },
          list: { 'aria-label': 'New task' },
        }}
      >
        {groups.flatMap(({ heading, tasks }) => [
          // A menu holds menu items only; the heading is a caption that keys pass over.
          <ListSubheader
            key={heading}
            role="none"
            sx={{ lineHeight: '32px', backgroundColor: 'inherit' }}
          >
            {heading}
          </ListSubheader>,
          ...tasks.map((task) => {
            const { icon: Icon, facts } = taskDefinitions[task];
            return (
              <MenuItem key={task} onClick={() => onChoose(task)}>
                <ListItemIcon>
                  <Icon fontSize="small" />
                </ListItemIcon>
                <ListItemText>{facts.label}</ListItemText>
              </MenuItem>
            );
          }),
        ])}
      </Menu>
    </>
  );
}
