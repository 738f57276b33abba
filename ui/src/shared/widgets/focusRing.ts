import { palette } from './palette';

// Where the keyboard focus is must show on every screen. The library's buttons take their outline
// away and mark keyboard focus with a faint ripple that hardly shows on the dark surfaces, so
// whatever got the focus by keys (`:focus-visible`) gets a white ring instead. Text fields already
// show focus by their border; a checkbox's input is invisible, so its button gets the ring; rows
// of menus, lists and the tree get it inside their edges, where a scrolling parent cannot cut it
// off, and a tree row only around its own line, not around the rows it holds.
const ring = { outline: `2px solid ${palette.white}`, outlineOffset: '2px' };
const insetRing = { outline: `2px solid ${palette.white}`, outlineOffset: '-2px' };

export const focusRingStyles = {
  'body :focus-visible': ring,
  'body .MuiButtonBase-root:has(> input:focus-visible)': ring,
  'body input:focus-visible, body textarea:focus-visible, body [role="treeitem"]:focus-visible': {
    outline: 'none',
  },
  // A dialog or menu that takes the focus on opening holds it on itself until the first key.
  'body [tabindex="-1"]:is([role="presentation"], [role="dialog"], [role="menu"], [role="listbox"]):focus-visible':
    { outline: 'none' },
  'body [role="menuitem"]:focus-visible, body [role="option"]:focus-visible, body .MuiListItemButton-root:focus-visible':
    insetRing,
  'body [role="treeitem"]:focus-visible > .MuiTreeItem-content': insetRing,
};
