import Box from '@mui/material/Box';
import { useDeferredValue, useEffect } from 'react';
import { invokeCommand } from '../../bridge/host';
import { palette } from '../../shared/widgets/palette';
import { BusyOverlay } from '../../shared/widgets/BusyOverlay';
import { LoginCarousel } from './LoginCarousel';
import { LoginFormPanel } from './LoginFormPanel';
import { useNotRememberedReason } from './useCredentialPersistence';
import { useSignIn } from './useSignIn';

export const LOGIN_WINDOW_SIZE = { width: 860, height: 640 } as const;

/** "/login": the product slides at the left, the account form at the right. */
export function LoginPage() {
  const { signIn, busy, message } = useSignIn();
  const notRememberedReason = useNotRememberedReason();
  // The router changes the address before it shows the new page, and the first render of the
  // form and slides takes a noticeable while; the page's own surface is committed at once so the
  // window never shows the login address over the previous page, and the content follows.
  const showContent = useDeferredValue(true, false);

  useEffect(() => {
    invokeCommand('change_main_window_size', LOGIN_WINDOW_SIZE).catch((error: unknown) => {
      console.error(error);
    });
  }, []);

  return (
    <Box
      component="main"
      data-testid="login-page"
      sx={{
        position: 'relative',
        height: '100%',
        minHeight: '100vh',
        display: 'flex',
        backgroundColor: palette.black[500],
      }}
    >
      <Box sx={{ flex: '1 1 50%', minWidth: 0, backgroundColor: palette.black[700] }}>
        {showContent && <LoginCarousel />}
      </Box>
      <Box
        sx={{
          flex: '1 1 50%',
          minWidth: 0,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          px: 5,
        }}
      >
        {showContent && (
          <LoginFormPanel
            busy={busy}
            message={message}
            // A box ticked before the host said nothing can be kept does not count.
            onSignIn={(form) =>
              signIn({ ...form, remember: form.remember && notRememberedReason === null })
            }
            notRememberedReason={notRememberedReason}
          />
        )}
      </Box>
      <BusyOverlay open={busy} reach="parent" />
    </Box>
  );
}
