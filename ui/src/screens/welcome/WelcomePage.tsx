import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import IconButton from '@mui/material/IconButton';
import Link from '@mui/material/Link';
import Typography from '@mui/material/Typography';
import type { ComponentType, ReactNode } from 'react';
import { openPortalSignIn } from '../../shared/portalPages';
import { AccountIcon } from '../../shared/widgets/icons';
import { palette, withOpacity } from '../../shared/widgets/palette';
import { type ExternalPage, openExternalPage, PRODUCT_SITE_DOMAIN } from './externalPages';
import { FirstUseGuide } from './FirstUseGuide';
import { useFirstUseGuide, usePackageVersion } from './useWelcomeSettings';
import {
  BenchmarkPicture,
  CompressionPicture,
  ConversionPicture,
  GlobeMark,
  HalyardMark,
  KeelsonMark,
  TrainerPicture,
} from './welcomeArt';

/** The application's own version, as the welcome page shows it. */
export const APP_VERSION = '0.1.16';

const guidelines: readonly { label: string; page: ExternalPage }[] = [
  { label: 'How to use Halyard GUI', page: 'guiGuide' },
  { label: 'How to setup Halyard', page: 'installGuide' },
  { label: 'How to use Halyard Trainer', page: 'trainerDocs' },
  { label: 'How to use Halyard Python Package', page: 'pythonDocs' },
];

const quickLinks: readonly {
  title: string;
  label: string;
  page: ExternalPage;
  Mark: ComponentType<{ sx?: object }>;
}[] = [
  { title: 'Halyard', label: 'Trainer', page: 'trainerSource', Mark: HalyardMark },
  { title: 'Halyard', label: 'Python', page: 'pythonSource', Mark: HalyardMark },
  { title: '', label: PRODUCT_SITE_DOMAIN, page: 'productSite', Mark: GlobeMark },
  { title: '', label: 'Keelson', page: 'keelsonSite', Mark: KeelsonMark },
];

const scopePictures: readonly { label: string; page: ExternalPage; Picture: ComponentType }[] = [
  { label: 'Trainer', page: 'trainerScope', Picture: TrainerPicture },
  { label: 'Compression', page: 'compressionScope', Picture: CompressionPicture },
  { label: 'Conversion', page: 'conversionScope', Picture: ConversionPicture },
  { label: 'Benchmark', page: 'benchmarkScope', Picture: BenchmarkPicture },
];

function Panel({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Box
      component="section"
      sx={{
        flex: 1,
        minWidth: 0,
        p: 3,
        borderRadius: 3,
        backgroundColor: withOpacity(palette.white, 5),
      }}
    >
      <Typography component="h2" sx={{ fontSize: 18, fontWeight: 700, mb: 2 }}>
        {title}
      </Typography>
      {children}
    </Box>
  );
}

/** The page of "/main/guide": greeting, versions, links, the scope of support, the guide. */
export function WelcomePage() {
  const version = usePackageVersion();
  const guide = useFirstUseGuide();
  const faint = { color: palette.black[200], fontSize: 14 };
  return (
    <Box data-testid="welcome-page" sx={{ p: 6, boxSizing: 'border-box' }}>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
        <Typography component="h1" sx={{ fontSize: 34, fontWeight: 700 }}>
          Welcome to Halyard!
        </Typography>
        <IconButton aria-label="Account portal" onClick={openPortalSignIn}>
          <AccountIcon />
        </IconButton>
      </Box>
      <Box data-testid="versions" sx={{ mt: 0.5, mb: 4 }}>
        {version !== '' && (
          <Typography data-testid="package-version" sx={faint}>
            Python Package version {version}
          </Typography>
        )}
        <Typography data-testid="app-version" sx={faint}>
          current version {APP_VERSION}
        </Typography>
      </Box>

      <Box sx={{ display: 'flex', gap: 3, mb: 5 }}>
        <Panel title="Guidelines">
          <Box component="ul" sx={{ m: 0, p: 0, listStyle: 'none' }}>
            {guidelines.map(({ label, page }) => (
              <Box component="li" key={page} sx={{ mb: 1.25 }}>
                <Link
                  component="button"
                  type="button"
                  underline="none"
                  onClick={() => openExternalPage(page)}
                  sx={{
                    color: palette.black[50],
                    fontSize: 15,
                    fontWeight: 400,
                    textAlign: 'left',
                    '&:hover': { fontWeight: 700 },
                  }}
                >
                  {label}
                </Link>
              </Box>
            ))}
          </Box>
        </Panel>
        <Panel title="Quick link">
          <Box sx={{ display: 'flex', gap: 1.5 }}>
            {quickLinks.map(({ title, label, page, Mark }) => (
              <ButtonBase
                key={page}
                onClick={() => openExternalPage(page)}
                sx={{
                  flex: 1,
                  minWidth: 0,
                  py: 1.5,
                  flexDirection: 'column',
                  gap: 0.75,
                  borderRadius: 2,
                  backgroundColor: withOpacity(palette.white, 5),
                  '&:hover': { backgroundColor: withOpacity(palette.white, 10) },
                }}
              >
                <Mark sx={{ fontSize: 32, color: palette.secondary[200] }} />
                <Typography sx={{ fontSize: 11, lineHeight: 1.3, textAlign: 'center' }}>
                  {/* The space keeps the two lines two words for the button's name. */}
                  {title && (
                    <Box component="span" sx={{ display: 'block' }}>
                      {title}{' '}
                    </Box>
                  )}
                  {label}
                </Typography>
              </ButtonBase>
            ))}
          </Box>
        </Panel>
      </Box>

      <Typography component="h2" sx={{ fontSize: 18, fontWeight: 700 }}>
        Scope of support
      </Typography>
      <Typography sx={{ ...faint, mb: 2 }}>
        You can find the scope of support for Halyard&apos;s individual modules.
      </Typography>
      <Box sx={{ display: 'flex', gap: 2 }}>
        {scopePictures.map(({ label, page, Picture }) => (
          <ButtonBase
            key={page}
            onClick={() => openExternalPage(page)}
            aria-label={`Scope of support: ${label}`}
            sx={{
              flex: 1,
              minWidth: 0,
              flexDirection: 'column',
              gap: 1,
              borderRadius: 2,
              filter: 'brightness(0.85)',
              transition: 'filter 150ms',
              '&:hover': { filter: 'brightness(1.15)' },
            }}
          >
            <Picture />
            <Typography sx={{ fontSize: 13 }}>{label}</Typography>
          </ButtonBase>
        ))}
      </Box>
      <FirstUseGuide open={guide.open} onClose={guide.close} />
    </Box>
  );
}
