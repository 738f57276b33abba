import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import ButtonBase from '@mui/material/ButtonBase';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import Typography from '@mui/material/Typography';
import { useState } from 'react';
import { palette, withOpacity } from '../../shared/widgets/palette';
import { guideSlides } from './guideSlides';

export const GUIDE_WIDTH = 400;

/**
 * The first-use guide: one slide at a time with its indicator dots (a click on a dot shows that
 * slide; no arrows, no automatic advance, no swiping), "Close" and "Next", which reads "OK" on the
 * last slide and closes the guide.
 */
export function FirstUseGuide({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [current, setCurrent] = useState(0);
  const last = current === guideSlides.length - 1;
  const slide = guideSlides[current];
  return (
    <Dialog
      open={open}
      onClose={onClose}
      aria-labelledby="first-use-guide-heading"
      data-testid="first-use-guide"
      // Back at the first slide whenever it opens again.
      slotProps={{
        transition: { onExited: () => setCurrent(0) },
        paper: { sx: { width: GUIDE_WIDTH, maxWidth: GUIDE_WIDTH, borderRadius: 3 } },
        backdrop: { sx: { backgroundColor: `${withOpacity(palette.white, 20)} !important` } },
      }}
    >
      <DialogContent sx={{ pt: 3, pb: 1 }}>
        <Box
          data-testid="guide-slide"
          data-slide={current}
          sx={{
            minHeight: 170,
            textAlign: slide.centred ? 'center' : 'left',
            fontSize: 14,
            lineHeight: 1.6,
            '& p': { m: 0, mb: 1 },
          }}
        >
          <Typography
            id="first-use-guide-heading"
            component="h2"
            sx={{ fontSize: 18, fontWeight: 700, mb: 2 }}
          >
            {slide.heading}
          </Typography>
          {slide.body}
        </Box>
        <Box
          role="tablist"
          aria-label="Guide slides"
          sx={{ display: 'flex', justifyContent: 'center', gap: 1, mt: 2 }}
        >
          {guideSlides.map((item, index) => (
            <ButtonBase
              key={item.heading}
              role="tab"
              aria-selected={index === current}
              aria-label={`Slide ${index + 1}`}
              onClick={() => setCurrent(index)}
              sx={{
                width: 8,
                height: 8,
                borderRadius: '50%',
                backgroundColor:
                  index === current ? palette.primary.default : withOpacity(palette.white, 30),
              }}
            />
          ))}
        </Box>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2.5 }}>
        <Button variant="outlined" onClick={onClose}>
          Close
        </Button>
        <Button
          variant="contained"
          onClick={() => (last ? onClose() : setCurrent((index) => index + 1))}
        >
          {last ? 'OK' : 'Next'}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
