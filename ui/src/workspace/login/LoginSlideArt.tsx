import Box from '@mui/material/Box';
import type { ReactNode } from 'react';
import { palette } from '../../shared/widgets/palette';
import type { SlideArt } from './loginSlides';

const stroke = palette.primary[300];
const accent = palette.secondary[500];
const fill = palette.black[400];

function Devices() {
  return (
    <>
      <rect
        x="20"
        y="40"
        width="90"
        height="70"
        rx="6"
        fill={fill}
        stroke={stroke}
        strokeWidth="3"
      />
      <rect x="42" y="58" width="46" height="34" rx="3" fill={accent} />
      {[50, 62, 74, 86].map((y) => (
        <line key={y} x1="10" y1={y} x2="20" y2={y} stroke={stroke} strokeWidth="3" />
      ))}
      <rect
        x="130"
        y="30"
        width="44"
        height="90"
        rx="8"
        fill={fill}
        stroke={stroke}
        strokeWidth="3"
      />
      <circle cx="152" cy="108" r="4" fill={accent} />
      <rect
        x="190"
        y="60"
        width="40"
        height="40"
        rx="4"
        fill={fill}
        stroke={accent}
        strokeWidth="3"
      />
      <rect x="202" y="72" width="16" height="16" fill={stroke} />
    </>
  );
}

function Modules() {
  const cells = [
    [40, 20],
    [130, 20],
    [40, 85],
    [130, 85],
  ] as const;
  return (
    <>
      {cells.map(([x, y], index) => (
        <rect
          key={`${x}-${y}`}
          x={x}
          y={y}
          width="70"
          height="50"
          rx="8"
          fill={index === 1 ? accent : fill}
          stroke={stroke}
          strokeWidth="3"
        />
      ))}
      <path d="M110 45h20M110 110h20M75 70v15M165 70v15" stroke={stroke} strokeWidth="3" />
    </>
  );
}

function Tracking() {
  const points = [30, 80, 130, 180, 220];
  return (
    <>
      <line x1="30" y1="80" x2="220" y2="80" stroke={stroke} strokeWidth="3" />
      {points.map((x, index) => (
        <g key={x}>
          <circle
            cx={x}
            cy="80"
            r="10"
            fill={index < 3 ? accent : fill}
            stroke={stroke}
            strokeWidth="3"
          />
          <rect
            x={x - 14}
            y={index % 2 === 0 ? 30 : 106}
            width="28"
            height="22"
            rx="3"
            fill={fill}
            stroke={stroke}
            strokeWidth="2"
          />
        </g>
      ))}
    </>
  );
}

function Visualization() {
  const bars = [60, 90, 45, 110, 75];
  return (
    <>
      <path d="M20 20v120h210" fill="none" stroke={stroke} strokeWidth="3" />
      {bars.map((height, index) => (
        <rect
          key={index}
          x={40 + index * 38}
          y={140 - height}
          width="22"
          height={height}
          fill={fill}
          stroke={stroke}
          strokeWidth="2"
        />
      ))}
      <polyline
        points="51,70 89,40 127,85 165,25 203,55"
        fill="none"
        stroke={accent}
        strokeWidth="4"
      />
    </>
  );
}

const drawings: Record<SlideArt, () => ReactNode> = {
  devices: Devices,
  modules: Modules,
  tracking: Tracking,
  visualization: Visualization,
};

/** The illustration of one login slide, drawn in the palette so it needs no image files. */
export function LoginSlideArt({ art }: { art: SlideArt }) {
  const Drawing = drawings[art];
  return (
    <Box component="svg" viewBox="0 0 240 160" aria-hidden sx={{ width: 240, height: 160 }}>
      <Drawing />
    </Box>
  );
}
