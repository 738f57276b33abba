// The window's icons, drawn as inline SVG like the app's other icons.

import SvgIcon, { type SvgIconProps } from '@mui/material/SvgIcon';

/** Rising bars under a trend line. */
export function VisualizeIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M4 20h16v2H4zM5 12h3v7H5zm5.5-4h3v11h-3zM16 10h3v9h-3z" />
      <path d="m4.7 9.7-1.4-1.4L9 2.6l4 4 5.3-5.3 1.4 1.4L13 9.4l-4-4z" />
    </SvgIcon>
  );
}

/** A dumbbell: training. */
export function TrainIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M2 10h2V7h3v10H4v-3H2zm20 0h-2V7h-3v10h3v-3h2zM8 11h8v2H8z" />
    </SvgIcon>
  );
}

/** Two arrows pressing a block: compression. */
export function CompressIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M6 10.5h12v3H6zM11 2h2v4h2.5L12 9.5 8.5 6H11zm0 20h2v-4h2.5L12 14.5 8.5 18H11z" />
    </SvgIcon>
  );
}

/** A gauge with its needle: benchmarking. */
export function BenchmarkIcon(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M12 4a10 10 0 0 0-8.7 15h2.4A8 8 0 1 1 20 12a7.9 7.9 0 0 1-1.7 7h2.4A10 10 0 0 0 12 4" />
      <path d="m16.2 8.4-3.4 4.8a1.5 1.5 0 1 1-1.6-1.2z" />
    </SvgIcon>
  );
}
