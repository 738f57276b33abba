// Two overlapping sheets, the usual sign for "copy to the clipboard".

import SvgIcon, { type SvgIconProps } from '@mui/material/SvgIcon';

export function CopyIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M16 1H4a2 2 0 0 0-2 2v14h2V3h12zm3 4H8a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2m0 16H8V7h11z" />
    </SvgIcon>
  );
}
