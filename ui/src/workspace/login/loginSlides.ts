export type SlideArt = 'devices' | 'modules' | 'tracking' | 'visualization';

export interface LoginSlide {
  title: string;
  caption: string;
  art: SlideArt;
}

export const loginSlides: readonly LoginSlide[] = [
  {
    title: 'Diverse edge devices',
    caption: 'Ensure compatibility with a number of edge devices.',
    art: 'devices',
  },
  {
    title: 'Optimization modules',
    caption: 'Choose a module for the specific optimization requirements.',
    art: 'modules',
  },
  {
    title: 'Experiment tracking',
    caption: 'Automated experiment tracking fromtraining to optimization.',
    art: 'tracking',
  },
  {
    title: 'Visualization',
    caption: 'Analyze your training and optimization results with plots.',
    art: 'visualization',
  },
];

export const SLIDE_INTERVAL_MS = 2000;
