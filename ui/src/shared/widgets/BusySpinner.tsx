import { keyframes } from '@emotion/react';
import Box from '@mui/material/Box';

const dotCount = 8;
const cycleSeconds = 1.2;
const colours = ['#1BD2EB', '#FFFFFF'] as const;

const pulse = keyframes`
  0%, 100% { opacity: 0.25; transform: scale(0.6); }
  40% { opacity: 1; transform: scale(1); }
`;

/** Dots on a ring that light up one after the other; the spinner of every busy overlay. */
export function BusySpinner() {
  return (
    <Box
      component="svg"
      role="progressbar"
      aria-label="Loading"
      width={100}
      height={100}
      viewBox="0 0 100 100"
      sx={{ display: 'block' }}
    >
      {Array.from({ length: dotCount }, (_, index) => {
        const angle = (2 * Math.PI * index) / dotCount;
        return (
          <Box
            component="circle"
            key={index}
            cx={50 + 36 * Math.sin(angle)}
            cy={50 - 36 * Math.cos(angle)}
            r={7}
            fill={colours[index % colours.length]}
            sx={{
              transformBox: 'fill-box',
              transformOrigin: 'center',
              animation: `${pulse} ${cycleSeconds}s ease-in-out infinite`,
              animationDelay: `${(cycleSeconds * (index - dotCount)) / dotCount}s`,
            }}
          />
        );
      })}
    </Box>
  );
}
