// The account portal's sign-in page, opened from the settings menu in the default browser.

import { addressBelow, getDeploymentSettings } from './deploymentSettings';
import { logFailure } from '../bridge/errors';
import { openInBrowser } from './browserOpening';

const signInPath = 'signin';

/** Opens the portal's sign-in page; without a browser its address is shown to copy. */
export function openPortalSignIn(): void {
  openInBrowser(
    getDeploymentSettings().then(({ portalUrl }) => addressBelow(portalUrl, signInPath)),
  ).catch(logFailure('Could not open the account portal'));
}
