// Moving through a window by keys alone, as a user without a pointer does, and what such a user
// must see on the way: where the focus is, at every stop.

// Run in the page. Describes the element that has the focus: whether it shows it (a ring of at
// least 2 px; a text field's highlighted border; a tree row's ring around its own line; a
// checkbox's ring around its button, its input being invisible), whether it lies inside
// `arguments[0]` (a selector, or null) and whether it matches `arguments[1]` with the text
// `arguments[2]` (or any text).
const DESCRIBE_FOCUS = `
  const [within, selector, text] = arguments;
  const el = document.activeElement;
  if (!el || el === document.body || el === document.documentElement) return null;
  const ring = (node) => {
    if (!node) return false;
    const style = getComputedStyle(node);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 &&
      !/^(transparent|rgba\\(.*, 0\\))$/.test(style.outlineColor);
  };
  let shown;
  if (el.matches('input[type="checkbox"], input[type="radio"]')) {
    shown = ring(el.closest('.MuiButtonBase-root'));
  } else if (el.matches('input, textarea')) {
    const root = el.closest('.MuiInputBase-root');
    const border = root?.querySelector(':scope > .MuiOutlinedInput-notchedOutline');
    shown = Boolean(root?.classList.contains('Mui-focused') && border &&
      parseFloat(getComputedStyle(border).borderTopWidth) >= 2);
  } else if (el.matches('[role="treeitem"]')) {
    shown = ring(el.querySelector(':scope > .MuiTreeItem-content'));
  } else {
    shown = ring(el);
  }
  const name = (el.getAttribute('aria-label') ?? el.textContent ?? '').trim().replace(/\\s+/g, ' ');
  return {
    shown,
    inside: within === null || el.closest(within) !== null,
    matches: el.matches(selector) && (text === null || name === text),
    description: el.tagName.toLowerCase() + (el.getAttribute('role') ? '[role=' + el.getAttribute('role') + ']' : '') +
      (el.name ? '[name=' + el.name + ']' : '') + ' "' + name.slice(0, 60) + '"',
  };`;

/** The focused element as DESCRIBE_FOCUS sees it, or null when nothing has the focus. */
export function focusNow(s, { within = null, selector = '*', text = null } = {}) {
  return s.execute(DESCRIBE_FOCUS, [within, selector, text]);
}

/** Fails unless something has the focus and shows it (and lies inside `within`, when given). */
export async function assertFocusShown(s, within = null) {
  const focus = await focusNow(s, { within });
  if (focus === null) throw new Error('nothing has the focus');
  if (!focus.shown) throw new Error(`the focus on ${focus.description} does not show`);
  if (!focus.inside) throw new Error(`the focus left ${within} for ${focus.description}`);
  return focus;
}

/**
 * Presses Tab (Shift+Tab with `back`) until the focus is on an element matching `selector` (with
 * the accessible text `text`, when given), at most `limit` times. At every stop the focus must
 * show, and stay inside `within` when given (an open dialog keeps it).
 */
export async function tabTo(s, selector, { text = null, back = false, within = null, limit = 40 } = {}) {
  const visited = [];
  for (let i = 0; i < limit; i += 1) {
    await s.press(back ? 'Shift+Tab' : 'Tab');
    const focus = await assertFocusShown(s, within);
    visited.push(focus.description);
    if ((await focusNow(s, { selector, text })).matches) return visited;
  }
  throw new Error(`no ${selector}${text ? ` "${text}"` : ''} within ${limit} presses of Tab: ${visited.join(', ')}`);
}

/** Waits until the focus is on an element matching `selector` (and `text`); it must show. */
export async function waitForFocus(s, selector, { text = null, within = null, ms = 15000 } = {}) {
  await s.waitFor(`the focus on ${selector}${text ? ` "${text}"` : ''}`, async () =>
    (await focusNow(s, { selector, text }))?.matches, ms);
  return assertFocusShown(s, within);
}

/**
 * Presses Down (or Up) in a menu, list or tree until the focused item reads `text`, at most
 * `limit` times.
 */
export async function arrowTo(s, selector, text, { key = 'ArrowDown', limit = 30 } = {}) {
  for (let i = 0; i <= limit; i += 1) {
    const focus = await focusNow(s, { selector, text });
    if (focus?.matches) {
      if (!focus.shown) throw new Error(`the focus on ${focus.description} does not show`);
      return;
    }
    await s.press(key);
  }
  throw new Error(`no ${selector} "${text}" within ${limit} presses of ${key}`);
}

/**
 * Waits until the focus has moved inside `within`, as an opened dialog takes it: onto the dialog
 * itself (which draws no ring; the next Tab goes to its first control) or into it.
 */
export function waitForFocusInside(s, within, ms = 15000) {
  return s.waitFor(`the focus inside ${within}`, async () => (await focusNow(s, { within }))?.inside, ms);
}
