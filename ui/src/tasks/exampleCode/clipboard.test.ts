// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type ClipboardAccess, copyText } from './clipboard';

type Outcome = 'writes' | 'rejects' | 'absent';

function access(clipboard: Outcome, selectionCopy: boolean | 'throws') {
  const written: string[] = [];
  const selected: string[] = [];
  const writeText = vi.fn((text: string) => {
    if (clipboard === 'rejects') return Promise.reject(new DOMException('no', 'NotAllowedError'));
    written.push(text);
    return Promise.resolve();
  });
  const execCommand = vi.fn((command: string) => {
    const area = document.activeElement;
    if (command === 'copy' && area instanceof HTMLTextAreaElement) {
      selected.push(area.value.slice(area.selectionStart, area.selectionEnd));
    }
    if (selectionCopy === 'throws') throw new Error('not supported');
    return selectionCopy;
  });
  document.execCommand = execCommand;
  const page: ClipboardAccess = {
    clipboard: clipboard === 'absent' ? undefined : { writeText },
    document,
  };
  return { page, written, selected, execCommand };
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe('copyText', () => {
  it.each([
    { clipboard: 'writes', selection: false, copied: true, by: 'clipboard' },
    { clipboard: 'rejects', selection: true, copied: true, by: 'selection' },
    { clipboard: 'absent', selection: true, copied: true, by: 'selection' },
    { clipboard: 'rejects', selection: false, copied: false, by: 'nothing' },
    { clipboard: 'absent', selection: 'throws', copied: false, by: 'nothing' },
  ] as const)(
    'clipboard $clipboard, selection copy $selection: copied by $by',
    async ({ clipboard, selection, copied, by }) => {
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      const text = 'a = "x"\n\tb = 1\n';
      const { page, written, selected, execCommand } = access(clipboard, selection);
      expect(await copyText(text, page)).toBe(copied);
      expect(written).toEqual(by === 'clipboard' ? [text] : []);
      if (by === 'selection') expect(selected).toEqual([text]);
      expect(execCommand).toHaveBeenCalledTimes(clipboard === 'writes' ? 0 : 1);
      expect(document.querySelector('textarea')).toBeNull();
    },
  );

  it('gives the focus back to where it was', async () => {
    const button = document.createElement('button');
    document.body.append(button);
    button.focus();
    const { page } = access('absent', true);
    await copyText('x', page);
    expect(document.activeElement).toBe(button);
  });
});
