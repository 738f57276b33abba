// The four slides of the first-use guide, word for word.

import Box from '@mui/material/Box';
import Link from '@mui/material/Link';
import type { ReactNode } from 'react';
import { type ExternalPage, openExternalPage } from './externalPages';

const NBSP = '\u00a0';

function PageLink({ page, children }: { page: ExternalPage; children: ReactNode }) {
  return (
    <Link
      component="button"
      type="button"
      onClick={() => openExternalPage(page)}
      sx={{ verticalAlign: 'baseline', fontSize: 'inherit', fontWeight: 700 }}
    >
      {children}
    </Link>
  );
}

export interface GuideSlide {
  heading: string;
  centred: boolean;
  body: ReactNode;
}

export const guideSlides: readonly GuideSlide[] = [
  {
    heading: '🥳 Welcome to Halyard 🥳',
    centred: true,
    body: (
      <>
        <Box component="p">Thank you for using Halyard.</Box>
        <Box component="p">This is a product guide for first-time users.</Box>
        <Box component="p">The guide will no longer be displayed once you close.</Box>
      </>
    ),
  },
  {
    heading: 'Halyard Trainer',
    centred: false,
    body: (
      <>
        <Box component="p">Train a model with Halyard Trainer.</Box>
        <Box component="p">
          The guide for installation and scope of support can be found on{NBSP}
          <PageLink page="trainerSource">GitHub</PageLink>
          {NBSP}or <PageLink page="trainerDocs">Documentation</PageLink>
        </Box>
      </>
    ),
  },
  {
    heading: 'Halyard Interface',
    centred: false,
    body: (
      <>
        <Box component="p">
          Optimize a trained model easily with Halyard. Both <strong>Python Package</strong> and{' '}
          <strong>Graphic Interface</strong> are available and compatible.
        </Box>
        <Box component="p">
          Check out the documentation for <PageLink page="pythonDocs">Python</PageLink> or
          {/* No space in the text between "or" and the link, as the guide is worded; a margin
              keeps the two apart on screen. */}
          <Box component="span" sx={{ ml: '0.3em' }}>
            <PageLink page="guiGuide">UI</PageLink>
          </Box>{' '}
          for more details.
        </Box>
      </>
    ),
  },
  {
    heading: 'Create Project Directory',
    centred: false,
    body: (
      <Box component="p">
        Start using Halyard by creating a project folder for training. Click the OK button to create
        a new project.
      </Box>
    ),
  },
];
