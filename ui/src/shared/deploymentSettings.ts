import { host } from '../bridge/host';
import type { Json } from '../bridge/hostApi';

/** Where this installation's outside services live; the host reads them from its configuration. */
export interface DeploymentSettings {
  /** The account service's gateway; the login request goes below it. */
  accountUrl: string;
  /** The account portal, with the password-reset and sign-up pages. */
  portalUrl: string;
  docsUrl: string;
}

function address(record: { [key: string]: Json }, key: keyof DeploymentSettings): string {
  const value = record[key];
  if (typeof value !== 'string' || !URL.canParse(value)) {
    throw new Error(
      `The host's deployment setting ${key} is not an address: ${JSON.stringify(value)}`,
    );
  }
  return value;
}

export function readDeploymentSettings(settings: Json): DeploymentSettings {
  if (typeof settings !== 'object' || settings === null || Array.isArray(settings)) {
    throw new Error("The host's deployment settings are not a record.");
  }
  return {
    accountUrl: address(settings, 'accountUrl'),
    portalUrl: address(settings, 'portalUrl'),
    docsUrl: address(settings, 'docsUrl'),
  };
}

export async function getDeploymentSettings(): Promise<DeploymentSettings> {
  return readDeploymentSettings(await host().settings());
}

/** `relative` resolved below `base`, keeping any path that `base` already has. */
export function addressBelow(base: string, relative: string): string {
  const folder = base.endsWith('/') ? base : `${base}/`;
  return new URL(relative, folder).href;
}

export type PortalPage = 'resetPassword' | 'signUp';

const portalPaths: Record<PortalPage, string> = {
  resetPassword: 'reset-password',
  signUp: 'signup',
};

export function portalPageAddress(portalUrl: string, page: PortalPage): string {
  return addressBelow(portalUrl, portalPaths[page]);
}
