/** The text of a thrown value: an Error's message, anything else as text. */
export function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * A rejection handler for work whose failure leaves nothing for the user to do: it is told to
 * the console, prefixed with `what`.
 */
export function logFailure(what: string): (error: unknown) => void {
  return (error) => {
    console.error(`${what}: ${reasonOf(error)}`);
  };
}
