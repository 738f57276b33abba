import Box from '@mui/material/Box';

/** The filled dot that stands for a status, in the status's colour. */
export function StatusDot({ colour, size = 8 }: { colour: string; size?: number }) {
  return (
    <Box
      component="span"
      data-testid="status-dot"
      data-colour={colour}
      sx={{
        display: 'inline-block',
        flexShrink: 0,
        width: size,
        height: size,
        borderRadius: '50%',
        backgroundColor: colour,
      }}
    />
  );
}
