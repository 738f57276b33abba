// The toolkit's documentation pages open in the user's default browser, below the documentation
// site's address from the host's deployment settings.

import { logFailure } from '../../bridge/errors';
import { openInBrowser } from '../../shared/browserOpening';
import { addressBelow, getDeploymentSettings } from '../../shared/deploymentSettings';

/** Opens `page` (a path below the documentation site); without a browser its address is shown. */
export function openDocumentationPage(page: string): void {
  openInBrowser(getDeploymentSettings().then(({ docsUrl }) => addressBelow(docsUrl, page))).catch(
    logFailure('Opening the documentation failed'),
  );
}
