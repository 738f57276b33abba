import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useSettingsStore } from '../workspace/settingsStore';
import { BusyOverlay } from '../shared/widgets/BusyOverlay';

/** "/": sends a remembered sign-in to the model page and every other start to the login page. */
export function SplashPage() {
  const navigate = useNavigate();
  const config = useSettingsStore((state) => state.config);
  const initialized = useSettingsStore((state) => state.initialized);
  const initializeStore = useSettingsStore((state) => state.initializeStore);
  const resetConfig = useSettingsStore((state) => state.resetConfig);
  // Forgetting the account lowers the flag again; the page is on its way to the login page by
  // then and must not start a load that would land after the user has signed in there.
  const leaving = useRef(false);

  // Loading sets `config` a second before it raises the flag, so only a lowered flag starts a load.
  useEffect(() => {
    if (!initialized && !leaving.current) void initializeStore();
  }, [initialized, initializeStore]);

  useEffect(() => {
    if (!initialized || leaving.current) return;
    leaving.current = true;
    if (config?.isRemember === true) {
      void navigate('/main/list');
      return;
    }
    resetConfig()
      .catch((error: unknown) => {
        console.error(error);
      })
      .finally(() => {
        void navigate('/login');
      });
  }, [config, initialized, navigate, resetConfig]);

  return <BusyOverlay open={!initialized} reach="surface" testId="splash" />;
}
