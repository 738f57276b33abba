import { describe, expect, it } from 'vitest';
import { maskPassword, PASSWORD_MASK } from './passwordMask';

const line = (email: string, password: string) =>
  `halyard = Halyard(email="${email}", password="${password}")`;

describe('maskPassword', () => {
  it.each([
    {
      title: 'a plain password',
      script: line('a@b.c', 'hunter2'),
      masked: line('a@b.c', PASSWORD_MASK),
    },
    {
      title: 'a password with escaped quotes and backslashes',
      script: line('a@b.c', 'p\\"w\\\\d'),
      masked: line('a@b.c', PASSWORD_MASK),
    },
    {
      title: 'an escaped line break and unicode escape',
      script: line('a@b.c', 'x\\ny\\u0007'),
      masked: line('a@b.c', PASSWORD_MASK),
    },
    { title: 'an empty password', script: line('a@b.c', ''), masked: line('a@b.c', PASSWORD_MASK) },
    {
      title: 'an e-mail holding the word password',
      script: line('password=\\"x\\"@b.c', 'secret'),
      masked: line('password=\\"x\\"@b.c', PASSWORD_MASK),
    },
    {
      title: 'an already masked script',
      script: line('a@b.c', PASSWORD_MASK),
      masked: line('a@b.c', PASSWORD_MASK),
    },
    {
      title: 'a value elsewhere that looks like the call is left alone',
      script: 'PROJECT_NAME = "Halyard(email=\\"a\\", password=\\"b\\")"',
      masked: 'PROJECT_NAME = "Halyard(email=\\"a\\", password=\\"b\\")"',
    },
  ])('$title', ({ script, masked }) => {
    expect(maskPassword(script)).toBe(masked);
  });

  it('keeps the rest of the script as it is', () => {
    const script = `\nfrom halyard import Halyard\n\n${line('me@x.io', 's3cret')}\n\nPROJECT_NAME = "s3cret"\n`;
    expect(maskPassword(script)).toBe(
      `\nfrom halyard import Halyard\n\n${line('me@x.io', PASSWORD_MASK)}\n\nPROJECT_NAME = "s3cret"\n`,
    );
  });
});
