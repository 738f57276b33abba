import { z } from 'zod';

export function isAbsoluteUrl(text: string): boolean {
  return URL.canParse(text);
}

/** A port is kept only as decimal digits, so the server address never holds anything else. */
export function isDecimalPort(text: string): boolean {
  return /^[0-9]+$/.test(text);
}

export const serverHostFormSchema = z.object({
  ip: z
    .string()
    .min(1, 'IP address is required')
    .refine(isAbsoluteUrl, 'IP address is invalid (http:// or https://)'),
  port: z.string().min(1, 'Port is required').refine(isDecimalPort, 'Numeric value only'),
});

export type ServerHostForm = z.infer<typeof serverHostFormSchema>;

/** The `jupyterPort` to save for a typed port: the empty string unless it is a number. */
export function storedPort(port: string): string {
  return isDecimalPort(port) ? port : '';
}
