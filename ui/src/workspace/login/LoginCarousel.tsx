import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Typography from '@mui/material/Typography';
import { useEffect, useState } from 'react';
import { palette } from '../../shared/widgets/palette';
import { LoginSlideArt } from './LoginSlideArt';
import { loginSlides, SLIDE_INTERVAL_MS } from './loginSlides';

/** The login page's slides: they advance on their own, hold still under the pointer, never swipe. */
export function LoginCarousel() {
  const [current, setCurrent] = useState(0);
  const [paused, setPaused] = useState(false);

  useEffect(() => {
    if (paused) return;
    const timer = setInterval(() => {
      setCurrent((index) => (index + 1) % loginSlides.length);
    }, SLIDE_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [paused]);

  return (
    <Box
      data-testid="login-carousel"
      onMouseEnter={() => setPaused(true)}
      onMouseLeave={() => setPaused(false)}
      sx={{ height: '100%', display: 'flex', flexDirection: 'column', overflow: 'hidden' }}
    >
      <Box sx={{ flex: 1, overflow: 'hidden' }}>
        <Box
          sx={{
            display: 'flex',
            height: '100%',
            transform: `translateX(-${current * 100}%)`,
            transition: 'transform 500ms ease',
          }}
        >
          {loginSlides.map((slide, index) => (
            <Box
              key={slide.title}
              role="group"
              aria-roledescription="slide"
              aria-hidden={index !== current}
              sx={{
                flex: '0 0 100%',
                display: 'flex',
                flexDirection: 'column',
                alignItems: 'center',
                justifyContent: 'center',
                gap: 2,
                px: 4,
                textAlign: 'center',
              }}
            >
              <LoginSlideArt art={slide.art} />
              <Typography variant="h6" component="p" sx={{ fontWeight: 700 }}>
                {slide.title}
              </Typography>
              <Typography variant="body2" sx={{ color: palette.gray[600] }}>
                {slide.caption}
              </Typography>
            </Box>
          ))}
        </Box>
      </Box>
      <Box sx={{ display: 'flex', justifyContent: 'center', gap: 1, pb: 4 }}>
        {loginSlides.map((slide, index) => (
          <ButtonBase
            key={slide.title}
            aria-label={`Show slide ${index + 1}`}
            aria-current={index === current}
            onClick={() => setCurrent(index)}
            sx={{
              width: 8,
              height: 8,
              borderRadius: '50%',
              backgroundColor: index === current ? 'primary.main' : palette.black[300],
            }}
          />
        ))}
      </Box>
    </Box>
  );
}
