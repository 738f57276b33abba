// Our own drawings for the welcome page: the quick-link marks and the four scope-of-support
// pictures, simple shapes in the app's palette.

import SvgIcon, { type SvgIconProps } from '@mui/material/SvgIcon';
import type { ReactNode } from 'react';
import { palette } from '../../shared/widgets/palette';

/** The Halyard mark: a sail on its mast. */
export function HalyardMark(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M11 2h1.5v16H11z" />
      <path d="M13.5 4.5c3.5 3 5.5 7 5.5 11h-5.5zM10 7c-2.5 2.5-4 5.5-4 8.5h4z" />
      <path d="M3 19.5h18c-1.2 1.6-3 2.5-5 2.5H8c-2 0-3.8-.9-5-2.5" />
    </SvgIcon>
  );
}

/** A globe: the product's web site. */
export function GlobeMark(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20m6.9 6h-2.9a15.6 15.6 0 0 0-1.4-3.6A8 8 0 0 1 18.9 8M12 4c.8 1.2 1.5 2.5 1.9 4h-3.8c.4-1.5 1.1-2.8 1.9-4M4.3 14a7.9 7.9 0 0 1 0-4h3.4a16.4 16.4 0 0 0 0 4zm.8 2h2.9c.3 1.3.8 2.5 1.4 3.6A8 8 0 0 1 5.1 16M8 8H5.1a8 8 0 0 1 4.3-3.6C8.8 5.5 8.4 6.7 8 8m4 12c-.8-1.2-1.5-2.5-1.9-4h3.8c-.4 1.5-1.1 2.8-1.9 4m2.3-6H9.7a14.7 14.7 0 0 1 0-4h4.6a14.7 14.7 0 0 1 0 4m.3 5.6c.6-1.1 1.1-2.3 1.4-3.6h2.9a8 8 0 0 1-4.3 3.6m1.7-5.6a16.4 16.4 0 0 0 0-4h3.4a7.9 7.9 0 0 1 0 4z" />
    </SvgIcon>
  );
}

/** Keelson: a hull seen from the front on its keel. */
export function KeelsonMark(props: SvgIconProps) {
  return (
    <SvgIcon {...props}>
      <path d="M2 6h20l-3 7c-1 2.2-3.5 3.5-6 3.5h-2c-2.5 0-5-1.3-6-3.5z" />
      <path d="M11 16.5h2V22h-2z" />
    </SvgIcon>
  );
}

const line = palette.primary[300];
const accent = palette.secondary[400];
const soft = palette.black[400];

function Picture({ label, children }: { label: string; children: ReactNode }) {
  return (
    <svg viewBox="0 0 160 100" width="100%" role="img" aria-label={label}>
      <rect x="0" y="0" width="160" height="100" rx="10" fill={palette.black[600]} />
      {children}
    </svg>
  );
}

/** Training: a falling loss curve over a grid. */
export function TrainerPicture() {
  return (
    <Picture label="Trainer">
      {[30, 50, 70].map((y) => (
        <line key={y} x1="20" y1={y} x2="140" y2={y} stroke={soft} strokeWidth="1" />
      ))}
      <path
        d="M20 25c20 0 25 35 45 42s40 6 75 8"
        fill="none"
        stroke={accent}
        strokeWidth="4"
        strokeLinecap="round"
      />
      <path
        d="M20 35c25 5 30 30 50 34s40 4 70 5"
        fill="none"
        stroke={line}
        strokeWidth="3"
        strokeLinecap="round"
        strokeDasharray="6 5"
      />
    </Picture>
  );
}

/** Compression: a large block of nodes becoming a small one. */
export function CompressionPicture() {
  const big = [0, 1, 2].flatMap((row) => [0, 1, 2].map((col) => [28 + col * 16, 26 + row * 16]));
  const small = [0, 1].flatMap((row) => [0, 1].map((col) => [112 + col * 14, 36 + row * 14]));
  return (
    <Picture label="Compression">
      {big.map(([x, y]) => (
        <circle key={`${x}-${y}`} cx={x} cy={y} r="5" fill={line} />
      ))}
      <path d="M84 50h14m-6-7 7 7-7 7" fill="none" stroke={accent} strokeWidth="4" />
      {small.map(([x, y]) => (
        <circle key={`${x}-${y}`} cx={x} cy={y} r="5" fill={accent} />
      ))}
    </Picture>
  );
}

/** Conversion: one model file turning into a chip. */
export function ConversionPicture() {
  return (
    <Picture label="Conversion">
      <path d="M30 22h26l10 10v44H30z" fill={soft} stroke={line} strokeWidth="3" />
      <path d="M56 22v10h10" fill="none" stroke={line} strokeWidth="3" />
      <path d="M74 50h14m-6-7 7 7-7 7" fill="none" stroke={accent} strokeWidth="4" />
      <rect
        x="100"
        y="30"
        width="40"
        height="40"
        rx="4"
        fill={soft}
        stroke={accent}
        strokeWidth="3"
      />
      <rect x="112" y="42" width="16" height="16" fill={line} />
      {[38, 50, 62].map((y) => (
        <g key={y}>
          <line x1="94" y1={y} x2="100" y2={y} stroke={accent} strokeWidth="3" />
          <line x1="140" y1={y} x2="146" y2={y} stroke={accent} strokeWidth="3" />
        </g>
      ))}
    </Picture>
  );
}

/** Benchmarking: a gauge with bars beside it. */
export function BenchmarkPicture() {
  return (
    <Picture label="Benchmark">
      <path d="M24 72a32 32 0 0 1 64 0" fill="none" stroke={line} strokeWidth="6" />
      <path d="M56 72 74 46" stroke={accent} strokeWidth="4" strokeLinecap="round" />
      <circle cx="56" cy="72" r="5" fill={accent} />
      {[
        [104, 52, 20],
        [118, 40, 32],
        [132, 30, 42],
      ].map(([x, y, height]) => (
        <rect
          key={x}
          x={x}
          y={y}
          width="9"
          height={height}
          rx="2"
          fill={x === 132 ? accent : line}
        />
      ))}
    </Picture>
  );
}
