// The window's history is not for the user to walk: a task window or the main window must not
// leave its screen through the web view's back and forward.

const textInputTypes = new Set([
  'text',
  'password',
  'email',
  'number',
  'search',
  'tel',
  'url',
  'date',
  'datetime-local',
  'month',
  'time',
  'week',
]);

function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && textInputTypes.has(target.type);
}

/** Alt+Left anywhere, and Backspace outside a text field, would go back in the history. */
export function swallowHistoryKeys(event: KeyboardEvent): void {
  const goesBack =
    (event.key === 'ArrowLeft' && event.altKey) ||
    (event.key === 'Backspace' && !isTextField(event.target));
  if (goesBack) event.preventDefault();
}

/** After a step back or forward, a new entry for the address now shown closes the way on. */
function pinHistory(): void {
  window.history.pushState(window.history.state, '', window.location.href);
}

/** Installs the guard on this page; returns the function that removes it. */
export function installNavigationGuard(): () => void {
  window.addEventListener('keydown', swallowHistoryKeys, { capture: true });
  window.addEventListener('popstate', pinHistory);
  return () => {
    window.removeEventListener('keydown', swallowHistoryKeys, { capture: true });
    window.removeEventListener('popstate', pinHistory);
  };
}
