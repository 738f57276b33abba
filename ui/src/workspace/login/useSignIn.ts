import { useState } from 'react';
import { useNavigate } from 'react-router';
import { emitEvent } from '../../bridge/host';
import { TRANSFER_LOGIN_INFO } from '../../shared/windowEvents';
import { LoginFailure, requestLogin } from '../accountClient';
import { useTransport } from '../connectionContext';
import type { LoginForm } from './loginForm';
import { useSettingsStore } from '../settingsStore';
import { reasonOf } from '../../bridge/errors';

export interface SignIn {
  signIn: (form: LoginForm) => Promise<void>;
  busy: boolean;
  /** What the last attempt should show under the form; null when nothing. */
  message: string | null;
}

/** Checks the account with the service and, only once it is accepted, stores it and moves on. */
export function useSignIn(): SignIn {
  const navigate = useNavigate();
  const saveConfigInfo = useSettingsStore((state) => state.saveConfigInfo);
  const transport = useTransport();
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const signIn = async ({ username, password, remember }: LoginForm) => {
    setMessage(null);
    setBusy(true);
    try {
      await requestLogin({ transport, username, password });
    } catch (error) {
      console.error(reasonOf(error));
      setMessage(error instanceof LoginFailure ? error.shownText : reasonOf(error));
      setBusy(false);
      return;
    }
    try {
      await saveConfigInfo({ username, password, isRemember: remember });
    } catch (error) {
      // The account is good but this computer could not keep it; signing in without it would
      // leave every task script without credentials.
      console.error(reasonOf(error));
      setMessage(`Your account could not be saved on this computer: ${reasonOf(error)}`);
      setBusy(false);
      return;
    }
    await navigate('/main/guide');
    await emitEvent(TRANSFER_LOGIN_INFO, true).catch((error: unknown) => {
      console.error(`Telling the host about the sign-in failed: ${reasonOf(error)}`);
    });
  };

  return { signIn, busy, message };
}
