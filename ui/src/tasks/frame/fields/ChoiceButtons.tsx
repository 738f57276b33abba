// One single choice drawn as a row of buttons, some of them drop-down lists; a drop-down shows its
// caption until one of its items is the choice.

import Button from '@mui/material/Button';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import Stack from '@mui/material/Stack';
import { useState } from 'react';
import { ExpandIcon } from '../../../shared/widgets/icons';

/**
 * A disabled row still shows its choice: MUI draws a disabled contained button without its fill,
 * like the others, so the chosen one keeps its fill, dimmed less than the rest.
 */
const chosenWhenDisabled = {
  '&.Mui-disabled': {
    backgroundColor: 'primary.main',
    color: 'primary.contrastText',
    opacity: 0.7,
  },
};

/** A button (its text is its value) or a drop-down of values under a caption. */
export type Choice = string | { caption: string; items: readonly string[] };

function DropDown({
  caption,
  items,
  value,
  disabled,
  onChange,
}: {
  caption: string;
  items: readonly string[];
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const chosen = items.includes(value);
  return (
    <>
      <Button
        variant={chosen ? 'contained' : 'outlined'}
        disabled={disabled}
        sx={chosen ? chosenWhenDisabled : undefined}
        endIcon={<ExpandIcon />}
        aria-haspopup="menu"
        onClick={(event) => setAnchor(event.currentTarget)}
      >
        {chosen ? value : caption}
      </Button>
      <Menu anchorEl={anchor} open={anchor !== null} onClose={() => setAnchor(null)}>
        {items.map((item) => (
          <MenuItem
            key={item}
            selected={item === value}
            onClick={() => {
              setAnchor(null);
              onChange(item);
            }}
          >
            {item}
          </MenuItem>
        ))}
      </Menu>
    </>
  );
}

export function ChoiceButtons({
  label,
  choices,
  value,
  onChange,
  disabled = false,
  labelOf = (choice) => choice,
}: {
  label: string;
  choices: readonly Choice[];
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  /** The text of a button whose value is `choice`; the value itself unless given. */
  labelOf?: (choice: string) => string;
}) {
  return (
    <Stack
      direction="row"
      spacing={1}
      useFlexGap
      sx={{ flexWrap: 'wrap' }}
      role="group"
      aria-label={label}
    >
      {choices.map((choice) =>
        typeof choice === 'string' ? (
          <Button
            key={choice}
            variant={choice === value ? 'contained' : 'outlined'}
            aria-pressed={choice === value}
            disabled={disabled}
            sx={choice === value ? chosenWhenDisabled : undefined}
            onClick={() => onChange(choice)}
          >
            {labelOf(choice)}
          </Button>
        ) : (
          <DropDown
            key={choice.caption}
            caption={choice.caption}
            items={choice.items}
            value={value}
            disabled={disabled}
            onChange={onChange}
          />
        ),
      )}
    </Stack>
  );
}
