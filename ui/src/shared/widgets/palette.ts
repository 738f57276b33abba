export interface ColourFamily {
  default: string;
  50: string;
  100: string;
  200: string;
  300: string;
  400: string;
  500: string;
  600: string;
  700: string;
  800: string;
  900: string;
}

function family(
  defaultShade: string,
  ...shades: [string, string, string, string, string, string, string, string, string, string]
): ColourFamily {
  const [s50, s100, s200, s300, s400, s500, s600, s700, s800, s900] = shades;
  return {
    default: defaultShade,
    50: s50,
    100: s100,
    200: s200,
    300: s300,
    400: s400,
    500: s500,
    600: s600,
    700: s700,
    800: s800,
    900: s900,
  };
}

// prettier-ignore
export const palette = {
  primary: family('#7697F5', '#EBF0FE', '#BFCFFA', '#A1B8F8', '#7697F5', '#5B83F3', '#3264F0', '#2E5BDA', '#2447AA', '#1C3784', '#152A65'),
  secondary: family('#1BBFD6', '#E9FBFD', '#B9F1F9', '#98EAF6', '#68E1F2', '#4BDBEF', '#1ED2EB', '#1BBFD6', '#1595A7', '#117481', '#0D5863'),
  charcoal: family('#3F4659', '#ECEDEE', '#C3C6CC', '#A7AAB3', '#7E8390', '#656B7A', '#3F4659', '#394051', '#2D323F', '#232731', '#1A1D25'),
  positive: family('#55BD6C', '#EAF7ED', '#BDE5C6', '#9DD9AA', '#71C784', '#55BD6C', '#2BAC47', '#279D41', '#1F7A32', '#185F27', '#12481E'),
  warning: family('#EFB043', '#FDF7EC', '#FAE7C5', '#F8DBA9', '#F4CA81', '#F2C069', '#EFB043', '#D9A03D', '#AA7D30', '#836125', '#644A1C'),
  negative: family('#D35D5B', '#FAEBEB', '#EEC0BF', '#E6A2A1', '#DA7876', '#D35D5B', '#C83532', '#B6302E', '#8E2624', '#6E1D1C', '#541615'),
  black: family('#000000', '#E9EAEB', '#BBBDC2', '#9B9DA4', '#6D707A', '#515561', '#252A39', '#222634', '#1A1E28', '#14171F', '#101218'),
  gray: family('#E1E3E9', '#FCFCFD', '#F6F6F8', '#F1F2F5', '#EBECF0', '#E7E9ED', '#E1E3E9', '#CDCFD4', '#A0A1A5', '#7C7D80', '#5F5F62'),
  white: '#FFFFFF',
} as const;

// prettier-ignore
const alphaByPercent: ReadonlyMap<number, string> = new Map([
  [100, 'FF'], [95, 'F2'], [90, 'E6'], [85, 'D9'], [80, 'CC'], [75, 'BF'], [70, 'B3'], [65, 'A6'],
  [60, '99'], [55, '8C'], [50, '80'], [45, '73'], [40, '66'], [35, '59'], [30, '4D'], [25, '40'],
  [20, '33'], [15, '26'], [10, '1A'], [6, '0F'], [5, '0C'], [0, '00'],
]);

/** Two-digit hex alpha for an opacity in percent; an opacity outside the table is opaque. */
export function opacityAlpha(percent: number): string {
  return alphaByPercent.get(percent) ?? 'FF';
}

/** A six-digit "#RRGGBB" palette colour made translucent, e.g. `withOpacity(palette.white, 5)`. */
export function withOpacity(colour: string, percent: number): string {
  return colour + opacityAlpha(percent);
}
