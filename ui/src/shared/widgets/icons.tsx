// The few icons the screens draw, as inline SVG so the app needs no icon font offline.

import SvgIcon, { type SvgIconProps } from '@mui/material/SvgIcon';

/** An icon drawn by one SVG path in the 24 × 24 box. */
export function pathIcon(path: string, name: string) {
  function Icon(props: SvgIconProps) {
    return (
      <SvgIcon {...props}>
        <path d={path} />
      </SvgIcon>
    );
  }
  Icon.displayName = name;
  return Icon;
}

export const CloseIcon = pathIcon(
  'M19 6.41 17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z',
  'CloseIcon',
);
export const CheckIcon = pathIcon('M9 16.17 4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z', 'CheckIcon');
export const RefreshIcon = pathIcon(
  'M17.65 6.35A7.96 7.96 0 0 0 12 4a8 8 0 1 0 7.73 10h-2.08A6 6 0 1 1 12 6c1.66 0 3.14.69 4.22 1.78L13 11h7V4z',
  'RefreshIcon',
);
export const ExpandIcon = pathIcon('M16.59 8.59 12 13.17 7.41 8.59 6 10l6 6 6-6z', 'ExpandIcon');
export const CollapseIcon = pathIcon(
  'M10 6 8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z',
  'CollapseIcon',
);
export const ArrowIcon = pathIcon(
  'M12 4l-1.41 1.41L16.17 11H4v2h12.17l-5.58 5.59L12 20l8-8z',
  'ArrowIcon',
);
export const DeleteIcon = pathIcon(
  'M6 19a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V7H6zM19 4h-3.5l-1-1h-5l-1 1H5v2h14z',
  'DeleteIcon',
);
export const ErrorLogIcon = pathIcon('M1 21h22L12 2zm12-3h-2v-2h2zm0-4h-2v-4h2z', 'ErrorLogIcon');
export const GuideIcon = pathIcon(
  'M18 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V4a2 2 0 0 0-2-2M6 4h5v8l-2.5-1.5L6 12z',
  'GuideIcon',
);
export const ListIcon = pathIcon(
  'M3 13h2v-2H3zm0 4h2v-2H3zm0-8h2V7H3zm4 4h14v-2H7zm0 4h14v-2H7zM7 7v2h14V7z',
  'ListIcon',
);
export const AddIcon = pathIcon('M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6z', 'AddIcon');
export const AccountIcon = pathIcon(
  'M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20m0 4a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7m0 14c-2.03 0-4.43-.82-6.14-2.88A9.95 9.95 0 0 1 12 15c2.32 0 4.45.8 6.14 2.12A8 8 0 0 1 12 20',
  'AccountIcon',
);
export const ServerIcon = pathIcon(
  'M20 13H4a1 1 0 0 0-1 1v6a1 1 0 0 0 1 1h16a1 1 0 0 0 1-1v-6a1 1 0 0 0-1-1M7 19a2 2 0 1 1 0-4 2 2 0 0 1 0 4M20 3H4a1 1 0 0 0-1 1v6a1 1 0 0 0 1 1h16a1 1 0 0 0 1-1V4a1 1 0 0 0-1-1M7 9a2 2 0 1 1 0-4 2 2 0 0 1 0 4',
  'ServerIcon',
);
export const LogoutIcon = pathIcon(
  'M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h8v-2H4z',
  'LogoutIcon',
);
export const ConvertMarkIcon = pathIcon(
  'M6.99 11 3 15l3.99 4v-3H14v-2H6.99zM21 9l-3.99-4v3H10v2h7.01v3z',
  'ConvertMarkIcon',
);
export const BenchmarkMarkIcon = pathIcon(
  'M5 9.2h3V19H5zM10.6 5h2.8v14h-2.8zm5.6 8H19v6h-2.8z',
  'BenchmarkMarkIcon',
);

/** A cog: a ring with eight teeth. */
export function SettingsIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      {Array.from({ length: 8 }, (_, index) => (
        <rect
          key={index}
          x={10.5}
          y={1.5}
          width={3}
          height={5}
          rx={0.6}
          transform={`rotate(${index * 45} 12 12)`}
        />
      ))}
      <path
        fillRule="evenodd"
        d="M12 4.5a7.5 7.5 0 1 1 0 15 7.5 7.5 0 0 1 0-15m0 4.5a3 3 0 1 0 0 6 3 3 0 0 0 0-6"
      />
    </SvgIcon>
  );
}
