// Writing to the system clipboard from an app:// page. WebKitGTK counts the app scheme as a secure
// context, so the asynchronous clipboard works within the user's click; the selection copy is
// kept for a page where it is missing or refused.

export interface ClipboardAccess {
  /** The asynchronous clipboard; undefined where the page has none. */
  clipboard: Pick<Clipboard, 'writeText'> | undefined;
  document: Document;
}

export function pageClipboard(): ClipboardAccess {
  // The property is absent, not null, outside a secure context.
  return { clipboard: 'clipboard' in navigator ? navigator.clipboard : undefined, document };
}

function copyBySelection(text: string, page: Document): boolean {
  const area = page.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  Object.assign(area.style, { position: 'fixed', top: '0', left: '0', opacity: '0' });
  const focused = page.activeElement;
  page.body.append(area);
  try {
    area.focus();
    area.select();
    return page.execCommand('copy');
  } catch (error) {
    console.warn('Copying by selection failed:', error);
    return false;
  } finally {
    area.remove();
    if (focused instanceof HTMLElement) focused.focus();
  }
}

/** Puts `text` on the system clipboard; false when no way of copying worked. */
export async function copyText(text: string, access = pageClipboard()): Promise<boolean> {
  if (access.clipboard !== undefined) {
    try {
      await access.clipboard.writeText(text);
      return true;
    } catch (error) {
      console.warn('The clipboard refused the text:', error);
    }
  }
  return copyBySelection(text, access.document);
}
