import { describe, expect, it } from 'vitest';
import { emailPattern, loginFormSchema } from './loginForm';

function firstMessage(form: { username: string; password: string }, field: string) {
  const result = loginFormSchema.safeParse({ ...form, remember: false });
  if (result.success) return undefined;
  return result.error.issues.find((issue) => issue.path[0] === field)?.message;
}

describe('e-mail addresses', () => {
  it.each([
    'ada@example.com',
    'Ada.Lovelace@Example.COM',
    'a+tag@mail.example.org',
    'x_y-z@a-b.io',
    'a@b.cc',
    'first.last-@x1.example.co',
    'a@1host.example',
  ])('accepts %s', (address) => {
    expect(emailPattern.test(address)).toBe(true);
  });

  it.each([
    ['no at sign', 'ada.example.com'],
    ['one-letter top-level label', 'ada@example.c'],
    ['digits in the top-level label', 'ada@example.c0m'],
    ['no domain label before the top level', 'ada@com'],
    ['local part starting with a dot', '.ada@example.com'],
    ['local part ending with a dot', 'ada.@example.com'],
    ['two dots in a row', 'ad..a@example.com'],
    ['label starting with a hyphen', 'ada@-example.com'],
    ['leading space, nothing is trimmed', ' ada@example.com'],
    ['trailing space', 'ada@example.com '],
    ['character outside the local-part set', 'a!da@example.com'],
    ['empty label', 'ada@example..com'],
  ])('refuses an address with %s', (_, address) => {
    expect(emailPattern.test(address)).toBe(false);
  });
});

describe('login form messages', () => {
  it.each([
    ['username', { username: '', password: 'pw' }, 'Email is Required'],
    ['username', { username: 'ada@example.c', password: 'pw' }, 'Invalid email address format'],
    ['username', { username: 'ada@example.com', password: 'pw' }, undefined],
    ['password', { username: 'ada@example.com', password: '' }, 'Pasword is Required'],
  ])('%s of %j gives %s first', (field, form, message) => {
    expect(firstMessage(form, field)).toBe(message);
  });
});
