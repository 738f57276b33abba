// The frame both pickers share: a label beside a box that opens a menu under it.

import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import FormHelperText from '@mui/material/FormHelperText';
import Menu from '@mui/material/Menu';
import Typography from '@mui/material/Typography';
import { type ReactNode, useId, useState } from 'react';
import { palette } from '../../shared/widgets/palette';

export interface PickerFieldProps {
  /** The label's lines, the first one the field's name. */
  label: readonly [string, ...string[]];
  /** What the box reads; the placeholder, in grey, when empty. */
  text: string;
  placeholder: string;
  error?: string;
  /** The menu's paper size; a longer content scrolls. */
  menuSize: { width: number | string; height?: number; maxHeight?: number };
  onOpen?: () => void;
  /** The menu's content; `close` shuts the menu. */
  children: (close: () => void) => ReactNode;
}

export function PickerField({
  label,
  text,
  placeholder,
  error,
  menuSize,
  onOpen,
  children,
}: PickerFieldProps) {
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const labelId = useId();
  const textId = useId();
  const menuId = useId();
  const close = () => setAnchor(null);
  return (
    <Box sx={{ display: 'flex', alignItems: 'flex-start', gap: 2 }}>
      <Box id={labelId} sx={{ width: 120, flexShrink: 0, pt: 1 }}>
        {label.map((line, index) => (
          <Typography
            key={line}
            variant={index === 0 ? 'body1' : 'body2'}
            color={index === 0 ? 'text.primary' : 'text.secondary'}
          >
            {line}
          </Typography>
        ))}
      </Box>
      <Box sx={{ flexGrow: 1, minWidth: 0 }}>
        <ButtonBase
          // Named by its label and what it reads, as a select is.
          aria-labelledby={`${labelId} ${textId}`}
          aria-haspopup="menu"
          aria-controls={anchor ? menuId : undefined}
          aria-expanded={anchor !== null}
          onClick={(event) => {
            setAnchor(event.currentTarget);
            onOpen?.();
          }}
          sx={{
            width: '100%',
            minHeight: 40,
            px: 1.5,
            justifyContent: 'flex-start',
            border: 1,
            borderColor: error ? 'error.main' : palette.black[300],
            borderRadius: 1,
            '&:hover': { borderColor: error ? 'error.main' : palette.white },
          }}
        >
          <Typography
            id={textId}
            noWrap
            data-testid="picker-text"
            sx={{ color: text === '' ? 'text.secondary' : 'text.primary' }}
          >
            {text === '' ? placeholder : text}
          </Typography>
        </ButtonBase>
        {error && <FormHelperText error>{error}</FormHelperText>}
      </Box>
      <Menu
        id={menuId}
        anchorEl={anchor}
        open={anchor !== null}
        onClose={close}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'left' }}
        transformOrigin={{ vertical: 'top', horizontal: 'left' }}
        slotProps={{ paper: { sx: { ...menuSize, maxWidth: 'none' } } }}
      >
        {children(close)}
      </Menu>
    </Box>
  );
}
