// The toolkit's documentation pages open in the user's default browser, below the documentation
// site's address from the host's deployment settings.

import { logFailure } from '../../bridge/errors';
import { host } from '../../bridge/host';
import { addressBelow, getDeploymentSettings } from '../../shared/deploymentSettings';

/** Opens `page` (a path below the documentation site); a failure reaches the console only. */
export function openDocumentationPage(page: string): void {
  getDeploymentSettings()
    .then(({ docsUrl }) => host().opener.open(addressBelow(docsUrl, page)))
    .catch(logFailure('Opening the documentation failed'));
}
