// The account portal's sign-in page, opened from the settings menu in the default browser.

import { host } from '../app/host';
import { addressBelow, getDeploymentSettings } from '../workspace/deploymentSettings';
import { logFailure } from '../app/errors';

const signInPath = 'signin';

/** Opens the portal's sign-in page; a failure there reaches only the console. */
export function openPortalSignIn(): void {
  getDeploymentSettings()
    .then(({ portalUrl }) => host().opener.open(addressBelow(portalUrl, signInPath)))
    .catch(logFailure('Could not open the account portal'));
}
