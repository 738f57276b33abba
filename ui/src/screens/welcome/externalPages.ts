// The outside pages the welcome page and the first-use guide open in the default browser. The
// documentation pages lie below the installation's documentation site (a deployment setting);
// the others are fixed addresses, all in this one table.

import { logFailure } from '../../bridge/errors';
import { openInBrowser } from '../../shared/browserOpening';
import { addressBelow, getDeploymentSettings } from '../../shared/deploymentSettings';

export type ExternalPage =
  | 'guiGuide'
  | 'installGuide'
  | 'trainerDocs'
  | 'pythonDocs'
  | 'trainerSource'
  | 'pythonSource'
  | 'productSite'
  | 'keelsonSite'
  | 'trainerScope'
  | 'compressionScope'
  | 'conversionScope'
  | 'benchmarkScope';

type Where = { below: 'docs'; path: string } | { address: string };

/** The product web site, whose domain name the third quick-link tile shows. */
export const PRODUCT_SITE_DOMAIN = 'halyard.example';

export const externalPages: Record<ExternalPage, Where> = {
  guiGuide: { below: 'docs', path: 'gui/' },
  installGuide: { below: 'docs', path: 'installation/' },
  trainerDocs: { below: 'docs', path: 'trainer/' },
  pythonDocs: { below: 'docs', path: 'python/' },
  trainerSource: { address: 'https://github.com/halyard-example/halyard-trainer' },
  pythonSource: { address: 'https://github.com/halyard-example/halyard-python' },
  productSite: { address: `https://www.${PRODUCT_SITE_DOMAIN}/` },
  keelsonSite: { address: 'https://www.keelson.example/' },
  trainerScope: { below: 'docs', path: 'trainer/scope-of-support/' },
  compressionScope: { below: 'docs', path: 'python/compression/scope-of-support/' },
  conversionScope: { below: 'docs', path: 'python/conversion/scope-of-support/' },
  benchmarkScope: { below: 'docs', path: 'python/benchmark/scope-of-support/' },
};

export function externalPageAddress(page: ExternalPage, docsUrl: string): string {
  const where = externalPages[page];
  return 'address' in where ? where.address : addressBelow(docsUrl, where.path);
}

/** Opens the page in the default browser; without one its address is shown to copy. */
export function openExternalPage(page: ExternalPage): void {
  openInBrowser(
    getDeploymentSettings().then(({ docsUrl }) => externalPageAddress(page, docsUrl)),
  ).catch(logFailure(`Could not open the page ${page}`));
}
