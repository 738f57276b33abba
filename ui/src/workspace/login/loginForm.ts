import { z } from 'zod/mini';

// A deliberately plain address grammar: the account service knows the real accounts, this only
// keeps obvious typing mistakes from ever reaching it. Nothing is trimmed, so a stray space fails.
const localPart = '[a-z0-9_+-]+(?:\\.[a-z0-9_+-]+)*';
const domainLabels = '(?:[a-z0-9][a-z0-9-]*\\.)+';
const topLevelLabel = '[a-z]{2,}';

export const emailPattern = new RegExp(`^${localPart}@${domainLabels}${topLevelLabel}$`, 'i');

export const loginFormSchema = z.object({
  username: z
    .string()
    .check(
      z.minLength(1, 'Email is Required'),
      z.regex(emailPattern, 'Invalid email address format'),
    ),
  password: z.string().check(z.minLength(1, 'Pasword is Required')),
  remember: z.boolean(),
});

export type LoginForm = z.infer<typeof loginFormSchema>;

export const emptyLoginForm: LoginForm = { username: '', password: '', remember: false };
