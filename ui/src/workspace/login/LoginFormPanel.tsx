import { zodResolver } from '@hookform/resolvers/zod';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import FormControlLabel from '@mui/material/FormControlLabel';
import Link from '@mui/material/Link';
import Stack from '@mui/material/Stack';
import { Tooltip } from '../../shared/widgets/Tooltip';
import Typography from '@mui/material/Typography';
import type { FormEvent } from 'react';
import { Controller, useForm } from 'react-hook-form';
import { openInBrowser } from '../../shared/browserOpening';
import { FormTextField } from '../../shared/widgets/FormTextField';
import {
  getDeploymentSettings,
  type PortalPage,
  portalPageAddress,
} from '../../shared/deploymentSettings';
import { emptyLoginForm, type LoginForm, loginFormSchema } from './loginForm';

async function openPortalPage(page: PortalPage): Promise<void> {
  try {
    const { portalUrl } = await getDeploymentSettings();
    await openInBrowser(portalPageAddress(portalUrl, page));
  } catch (error) {
    console.error(error);
  }
}

export interface LoginFormPanelProps {
  busy: boolean;
  /** The account service's explanation of the last failed attempt, if it gave one. */
  message: string | null;
  onSignIn: (form: LoginForm) => Promise<void>;
  /** Why nothing can be remembered on this computer; "Remember me" is then off and disabled. */
  notRememberedReason?: string | null;
}

/** The right half of the login page: the account form and the links to the account portal. */
export function LoginFormPanel({
  busy,
  message,
  onSignIn,
  notRememberedReason = null,
}: LoginFormPanelProps) {
  const { control, handleSubmit, formState } = useForm<LoginForm>({
    resolver: zodResolver(loginFormSchema),
    mode: 'onChange',
    defaultValues: emptyLoginForm,
  });
  const enabled = formState.isValid && !busy;

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (enabled) void handleSubmit(onSignIn)();
  };

  return (
    <Box component="form" noValidate onSubmit={submit} sx={{ width: '100%', maxWidth: 320 }}>
      <Typography variant="h4" component="h1" sx={{ fontWeight: 700, mb: 4 }}>
        Login
      </Typography>
      <Stack spacing={2.5}>
        <FormTextField
          name="username"
          control={control}
          label="Email address"
          placeholder="Enter your Halyard account"
          autoComplete="username"
        />
        <FormTextField
          name="password"
          control={control}
          type="password"
          label="Password"
          autoComplete="current-password"
        />
        <Controller
          name="remember"
          control={control}
          render={({ field: { ref, value, onChange, ...field } }) => (
            <Tooltip title={notRememberedReason ?? ''} placement="top-start">
              <FormControlLabel
                label="Remember me"
                disabled={notRememberedReason !== null}
                control={
                  <Checkbox
                    {...field}
                    slotProps={{ input: { ref } }}
                    checked={value && notRememberedReason === null}
                    onChange={(event) => onChange(event.target.checked)}
                  />
                }
              />
            </Tooltip>
          )}
        />
        {notRememberedReason !== null && (
          <Typography data-testid="not-remembered" variant="body2" sx={{ color: 'text.secondary' }}>
            You can sign in, but your account will not be remembered after the app restarts.
          </Typography>
        )}
        {message !== null && (
          <Typography role="alert" variant="body2" sx={{ color: 'error.light' }}>
            {message}
          </Typography>
        )}
        <Button type="submit" variant="contained" size="large" fullWidth disabled={!enabled}>
          Login
        </Button>
        <Typography variant="body2" sx={{ textAlign: 'center' }}>
          <Link
            component="button"
            type="button"
            onClick={() => void openPortalPage('resetPassword')}
          >
            Reset Password
          </Link>
          {' or '}
          <Link component="button" type="button" onClick={() => void openPortalPage('signUp')}>
            sign up
          </Link>
        </Typography>
      </Stack>
    </Box>
  );
}
