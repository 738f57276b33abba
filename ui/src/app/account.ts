import type { Settings } from '../workspace/settingsStore';

/** A sign-in counts only with both an e-mail and a password; an empty one is signed out. */
export function hasAccount(config: Partial<Settings> | null): boolean {
  return Boolean(config?.username) && Boolean(config?.password);
}
