/** A failed Jupyter call. `status` is absent when no answer arrived; `body` is the parsed answer. */
export class JupyterError extends Error {
  readonly status?: number;
  readonly body?: unknown;

  constructor(message: string, details: { status?: number; body?: unknown; cause?: unknown } = {}) {
    super(message, { cause: details.cause });
    this.name = 'JupyterError';
    if (details.status !== undefined) {
      this.status = details.status;
      this.body = details.body;
    }
  }
}
