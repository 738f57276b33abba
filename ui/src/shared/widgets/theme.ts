import { createTheme } from '@mui/material/styles';
import { focusRingStyles } from './focusRing';
import { palette } from './palette';

const dimmedWhenDisabled = { '&.Mui-disabled': { opacity: 0.4 } };
const scrollbarRadius = '20px';

export const theme = createTheme({
  palette: {
    mode: 'dark',
    primary: { main: palette.primary.default },
    secondary: { main: palette.secondary.default },
    action: { disabled: palette.white, disabledBackground: 'transparent' },
  },
  typography: {
    fontFamily: 'Roboto, NotoSansKR, sans-serif',
    button: { fontFamily: 'NotoSansKR', textTransform: 'none' },
  },
  components: {
    MuiCssBaseline: {
      styleOverrides: {
        ...focusRingStyles,
        '.custom-scrollbar': {
          overflow: 'auto',
          '&::-webkit-scrollbar': { width: '8px', height: '8px' },
          '&::-webkit-scrollbar-track': {
            background: palette.black[400],
            borderRadius: scrollbarRadius,
          },
          '&::-webkit-scrollbar-thumb': {
            background: palette.black[900],
            borderRadius: scrollbarRadius,
          },
          '&::-webkit-scrollbar-thumb:hover': { background: palette.black[700] },
        },
      },
    },
    MuiButton: { styleOverrides: { root: dimmedWhenDisabled } },
    // Disabled icons are drawn in the same white as enabled ones; only the dimming tells them apart.
    MuiIconButton: { styleOverrides: { root: dimmedWhenDisabled } },
    MuiFormControlLabel: { styleOverrides: { root: dimmedWhenDisabled } },
    MuiFormHelperText: { styleOverrides: { root: dimmedWhenDisabled } },
    MuiOutlinedInput: { styleOverrides: { root: dimmedWhenDisabled } },
    MuiFormLabel: { styleOverrides: { root: dimmedWhenDisabled } },
    MuiSelect: { styleOverrides: { select: dimmedWhenDisabled } },
    MuiDialog: {
      // Inside #root the dialogs inherit the app's font and stacking instead of the bare body's.
      defaultProps: { container: () => document.getElementById('root') },
      styleOverrides: {
        root: { '& .MuiBackdrop-root': { backgroundColor: 'rgba(0, 0, 0, 0.45)' } },
      },
    },
  },
});
