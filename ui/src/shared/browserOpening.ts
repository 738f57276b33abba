// Pages outside the app (guides, documentation, the account portal) open in the user's default
// browser. Where none could be started (no browser installed or none set as default) a click must
// not do nothing: the window shows the address, for the user to copy into a browser elsewhere.

import { create } from 'zustand';
import { reasonOf } from '../bridge/errors';
import { host } from '../bridge/host';

interface UnopenedAddressState {
  /** The address no browser could be started for; null while there is none to show. */
  address: string | null;
  show: (address: string) => void;
  dismiss: () => void;
}

export const useUnopenedAddress = create<UnopenedAddressState>()((set) => ({
  address: null,
  show: (address) => set({ address }),
  dismiss: () => set({ address: null }),
}));

/** The host refuses such an address outright; no browser would help. */
const refusedByHost = /^Not allowed to open/;

/**
 * Opens `address` in the default browser. When no browser could be started, the address is shown
 * to copy; the failure also reaches the console. Rejects only when the address itself could not
 * be found (its settings did not load).
 */
export async function openInBrowser(address: string | Promise<string>): Promise<void> {
  const target = await address;
  try {
    await host().opener.open(target);
  } catch (error) {
    const reason = reasonOf(error);
    console.error(`No browser could be started for ${target}: ${reason}`);
    if (!refusedByHost.test(reason)) useUnopenedAddress.getState().show(target);
  }
}
