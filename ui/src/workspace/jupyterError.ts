/**
 * A failed Jupyter call. `status` is absent when no answer arrived; `body` is the parsed answer and
 * `location` where a redirect pointed.
 */
export class JupyterError extends Error {
  readonly status?: number;
  readonly body?: unknown;
  readonly location?: string;

  constructor(
    message: string,
    details: { status?: number; body?: unknown; location?: string; cause?: unknown } = {},
  ) {
    super(message, { cause: details.cause });
    this.name = 'JupyterError';
    if (details.status !== undefined) {
      this.status = details.status;
      this.body = details.body;
    }
    if (details.location !== undefined) this.location = details.location;
  }
}
