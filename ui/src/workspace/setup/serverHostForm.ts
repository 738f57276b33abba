import { z } from 'zod/mini';
import { isDecimalPort } from '../connection';

export function isAbsoluteUrl(text: string): boolean {
  return URL.canParse(text);
}

/** Longer tokens are not tokens a Jupyter server hands out; the bound keeps headers small. */
export const MAX_TOKEN_LENGTH = 4096;

// The token goes into a request header, where a control character would end it early.
function hasNoControlCharacter(text: string): boolean {
  return [...text].every((character) => character >= ' ' && character !== '\u007f');
}

export const serverHostFormSchema = z.object({
  ip: z
    .string()
    .check(
      z.minLength(1, 'IP address is required'),
      z.refine(isAbsoluteUrl, 'IP address is invalid (http:// or https://)'),
    ),
  port: z
    .string()
    .check(z.minLength(1, 'Port is required'), z.refine(isDecimalPort, 'Numeric value only')),
  /** Optional: empty for a server that asks for none. */
  token: z
    .string()
    .check(
      z.maxLength(MAX_TOKEN_LENGTH, `The token is longer than ${MAX_TOKEN_LENGTH} characters`),
      z.refine(hasNoControlCharacter, 'The token cannot hold line breaks or control characters'),
    ),
});

export type ServerHostForm = z.infer<typeof serverHostFormSchema>;
