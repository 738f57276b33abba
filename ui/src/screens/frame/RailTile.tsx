import ButtonBase from '@mui/material/ButtonBase';
import Typography from '@mui/material/Typography';
import type { MouseEvent, ReactNode } from 'react';
import { Link } from 'react-router';
import { palette, withOpacity } from '../../shared/widgets/palette';

const tileSx = (selected: boolean) => ({
  width: 56,
  height: 56,
  borderRadius: 2,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 0.25,
  color: selected ? palette.white : palette.gray[700],
  backgroundColor: selected ? withOpacity(palette.primary.default, 30) : 'transparent',
  '&:hover': { backgroundColor: withOpacity(palette.primary.default, 15), color: palette.white },
});

/** One entry of the navigation rail: an icon over its label, a link when given `to`. */
export function RailTile({
  icon,
  label,
  selected = false,
  showLabel = true,
  to,
  onClick,
}: {
  icon: ReactNode;
  label: string;
  selected?: boolean;
  /** The gear is known by its icon alone. */
  showLabel?: boolean;
  to?: string;
  onClick?: (event: MouseEvent<HTMLElement>) => void;
}) {
  const content = (
    <>
      {icon}
      {showLabel && <Typography sx={{ fontSize: 12, lineHeight: 1.2 }}>{label}</Typography>}
    </>
  );
  if (to !== undefined) {
    return (
      <ButtonBase
        component={Link}
        to={to}
        aria-current={selected ? 'page' : undefined}
        sx={tileSx(selected)}
      >
        {content}
      </ButtonBase>
    );
  }
  return (
    <ButtonBase onClick={onClick} aria-label={label} sx={tileSx(selected)}>
      {content}
    </ButtonBase>
  );
}
