import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nordColours } from './codeHighlight';
import { COPIED_SHOWN_MS, copyFailedText, ExampleCodeView } from './ExampleCodeView';

const script = (password: string) =>
  [
    '',
    'from halyard import Halyard',
    '',
    `halyard = Halyard(email="me@x.io", password="${password}")`,
    'trainer.set_model_config(',
    '    img_size=640',
    ')',
    '',
  ].join('\n');

let written: string[];
let clipboardWorks: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  written = [];
  clipboardWorks = true;
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: {
      writeText: (text: string) => {
        if (!clipboardWorks) return Promise.reject(new DOMException('no', 'NotAllowedError'));
        written.push(text);
        return Promise.resolve();
      },
    },
  });
  document.execCommand = () => false;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function pressCopy(): Promise<void> {
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await vi.advanceTimersByTimeAsync(0);
  });
}

async function passTime(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('ExampleCodeView', () => {
  it('shows the script coloured', () => {
    render(<ExampleCodeView code={script('********')} />);
    const panel = screen.getByTestId('example-code');
    expect(panel.textContent).toBe(script('********'));
    expect(screen.getByText('from')).toHaveStyle({ color: nordColours.keyword });
    expect(screen.getByText('640')).toHaveStyle({ color: nordColours.number });
    expect(screen.getByText('"me@x.io"')).toHaveStyle({ color: nordColours.string });
  });

  it.each([
    ['a masked script', '********'],
    ['the script with the password in it', 'pa\\"ss\\\\w0rd'],
  ])('given %s, shows and copies the password masked', async (_, password) => {
    render(<ExampleCodeView code={script(password)} />);
    expect(screen.getByTestId('example-code').textContent).toBe(script('********'));
    await pressCopy();
    expect(written).toEqual([script('********')]);
  });

  it('shows "Copied!" in place of the button for one second', async () => {
    render(<ExampleCodeView code={script('********')} />);
    await pressCopy();
    expect(screen.getByText('Copied!')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Copy' })).toBeNull();
    await passTime(COPIED_SHOWN_MS - 1);
    expect(screen.getByText('Copied!')).toBeInTheDocument();
    await passTime(1);
    expect(screen.queryByText('Copied!')).toBeNull();
    expect(screen.getByRole('button', { name: 'Copy' })).toBeEnabled();
  });

  it('keeps the chip when the code changes meanwhile, and shows the new code', async () => {
    const { rerender } = render(<ExampleCodeView code={script('********')} />);
    await pressCopy();
    rerender(<ExampleCodeView code="x = 2" />);
    expect(screen.getByText('Copied!')).toBeInTheDocument();
    expect(screen.getByTestId('example-code').textContent).toBe('x = 2');
  });

  it('says so when the text could not be copied, and lets the user try again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    clipboardWorks = false;
    render(<ExampleCodeView code={script('********')} />);
    await pressCopy();
    expect(screen.getByRole('alert')).toHaveTextContent(copyFailedText);
    expect(screen.queryByText('Copied!')).toBeNull();
    clipboardWorks = true;
    await pressCopy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Copied!')).toBeInTheDocument();
  });

  it('offers no copy of empty code', () => {
    render(<ExampleCodeView code="" />);
    expect(screen.getByRole('button', { name: 'Copy' })).toBeDisabled();
  });
});
