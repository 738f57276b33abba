import Box from '@mui/material/Box';
import { Fragment } from 'react';
import { nameBreakPieces } from '../nameBreaks';

/**
 * A name that wraps at its separators rather than inside a word; only a part wider than a whole
 * line breaks where it must. The text stays whole for copying and screen readers.
 */
export function BreakableName({ text }: { text: string }) {
  return (
    <Box component="span" sx={{ overflowWrap: 'anywhere' }}>
      {nameBreakPieces(text).map((piece, index) => (
        // The pieces of one name never move about: their place is their identity.
        <Fragment key={index}>
          {index > 0 && <wbr />}
          {piece}
        </Fragment>
      ))}
    </Box>
  );
}
