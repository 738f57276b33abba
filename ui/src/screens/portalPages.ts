// The account portal's sign-in page, opened from the settings menu in the default browser.

import { host } from '../app/host';
import { addressBelow, getDeploymentSettings } from '../workspace/deploymentSettings';

const signInPath = 'signin';

/** Opens the portal's sign-in page; a failure there reaches only the console. */
export function openPortalSignIn(): void {
  getDeploymentSettings()
    .then(({ portalUrl }) => host().opener.open(addressBelow(portalUrl, signInPath)))
    .catch((error: unknown) => {
      const reason = error instanceof Error ? error.message : String(error);
      console.error(`Could not open the account portal: ${reason}`);
    });
}
