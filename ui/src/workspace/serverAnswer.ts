/** The non-empty `message` text of a parsed JSON answer body; null for anything else. */
export function answerMessage(body: unknown): string | null {
  if (typeof body !== 'object' || body === null || !('message' in body)) return null;
  const { message } = body;
  return typeof message === 'string' && message !== '' ? message : null;
}
