import Box from '@mui/material/Box';
import { splitForMiddleCut } from '../middleCut';

/**
 * A one-line text that, when it does not fit, loses the middle rather than its end: the beginning
 * is cut with an ellipsis and the distinguishing end stays whole. The text stays whole in the page
 * (for copying and screen readers) and shows whole on hover.
 */
export function MiddleCutText({
  text,
  wholeOnHover = true,
}: {
  text: string;
  /** Off where a tooltip of the surrounding element shows the whole text already. */
  wholeOnHover?: boolean;
}) {
  const { head, tail } = splitForMiddleCut(text);
  return (
    <Box
      component="span"
      title={wholeOnHover ? text : undefined}
      data-testid="middle-cut"
      sx={{ display: 'flex', minWidth: 0, maxWidth: '100%', whiteSpace: 'pre' }}
    >
      <Box component="span" sx={{ overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 }}>
        {head}
      </Box>
      {tail !== '' && (
        <Box component="span" sx={{ flexShrink: 0 }}>
          {tail}
        </Box>
      )}
    </Box>
  );
}
