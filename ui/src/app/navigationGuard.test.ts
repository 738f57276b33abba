// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installNavigationGuard } from './navigationGuard';

let uninstall: () => void;

beforeEach(() => {
  document.body.innerHTML = `
    <input id="text" type="text" />
    <input id="password" type="password" />
    <input id="checkbox" type="checkbox" />
    <textarea id="area"></textarea>
    <button id="button">Run</button>`;
  uninstall = installNavigationGuard();
});

afterEach(() => {
  uninstall();
});

function press(targetId: string, key: string, altKey = false): boolean {
  const target = targetId === 'body' ? document.body : document.getElementById(targetId);
  if (!target) throw new Error(`no element ${targetId}`);
  const event = new KeyboardEvent('keydown', { key, altKey, bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

describe('navigation guard', () => {
  it.each(['body', 'button', 'text', 'area'])(
    'swallows Alt+Left on %s, so even the caret stays',
    (target) => {
      expect(press(target, 'ArrowLeft', true)).toBe(true);
    },
  );

  it.each(['text', 'password', 'area'])('lets Backspace delete in %s', (target) => {
    expect(press(target, 'Backspace')).toBe(false);
  });

  it.each(['body', 'button', 'checkbox'])('swallows Backspace on %s', (target) => {
    expect(press(target, 'Backspace')).toBe(true);
  });

  it('leaves other keys alone', () => {
    expect(press('body', 'ArrowLeft')).toBe(false);
    expect(press('text', 'Delete')).toBe(false);
  });

  it('adds a history entry for the shown address after a step through the history', () => {
    window.history.replaceState(null, '', '/main/list');
    const before = window.history.length;

    window.dispatchEvent(new PopStateEvent('popstate'));

    expect(window.history.length).toBe(before + 1);
    expect(window.location.pathname).toBe('/main/list');
  });

  it('is gone once removed', () => {
    uninstall();
    expect(press('body', 'Backspace')).toBe(false);
    uninstall = installNavigationGuard();
  });
});
