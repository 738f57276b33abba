import ButtonBase from '@mui/material/ButtonBase';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import { type KeyboardEvent, useId, useState } from 'react';
import { pathIcon } from '../../shared/widgets/icons';
import { shownOption } from './chartData';

const DropDownIcon = pathIcon('M7 10l5 5 5-5z', 'DropDownIcon');

/**
 * A borderless drop-down; a value that is not an option shows the first option. A button with a
 * menu rather than the component library's select, which brings its whole text-input stack into
 * the one window that shows these.
 */
export function ChoiceMenu({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly string[];
  value: string | null;
  onChange: (value: string) => void;
}) {
  const shown = shownOption(options, value) ?? '';
  // The drop-down while its list is open.
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const open = anchor !== null;
  const listId = useId();

  const choose = (option: string) => {
    setAnchor(null);
    if (option !== shown) onChange(option);
  };
  // The arrow keys open the list as in a native select; Enter and Space already click the button.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    setAnchor(event.currentTarget as HTMLElement);
  };

  return (
    <>
      <ButtonBase
        component="div"
        role="combobox"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        onClick={(event) => setAnchor(event.currentTarget)}
        onKeyDown={onKeyDown}
        disableRipple
        sx={{
          position: 'relative',
          minWidth: 160,
          justifyContent: 'flex-start',
          py: 0.5,
          pr: 3,
          fontSize: 14,
          lineHeight: 1.4375,
          textAlign: 'left',
          borderRadius: 0.5,
          // No ripple, as the select had none; the keyboard focus shows as a tint.
          '&.Mui-focusVisible': { backgroundColor: 'action.focus' },
        }}
      >
        <span>{shown}</span>
        <DropDownIcon
          sx={{ position: 'absolute', right: 0, top: 'calc(50% - 0.5em)', color: 'action.active' }}
        />
      </ButtonBase>
      <Menu
        anchorEl={anchor}
        open={open}
        onClose={() => setAnchor(null)}
        variant="selectedMenu"
        slotProps={{ list: { id: listId, role: 'listbox', 'aria-label': label } }}
      >
        {options.map((option) => (
          <MenuItem
            key={option}
            role="option"
            selected={option === shown}
            aria-selected={option === shown}
            onClick={() => choose(option)}
          >
            {option}
          </MenuItem>
        ))}
      </Menu>
    </>
  );
}
