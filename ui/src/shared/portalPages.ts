// The account portal's sign-in page, opened from the settings menu in the default browser.

import { host } from '../bridge/host';
import { addressBelow, getDeploymentSettings } from './deploymentSettings';
import { logFailure } from '../bridge/errors';

const signInPath = 'signin';

/** Opens the portal's sign-in page; a failure there reaches only the console. */
export function openPortalSignIn(): void {
  getDeploymentSettings()
    .then(({ portalUrl }) => host().opener.open(addressBelow(portalUrl, signInPath)))
    .catch(logFailure('Could not open the account portal'));
}
