/** What a failed call's answer said, as far as telling its cause goes. */
export interface AnswerDetails {
  status?: number;
  body?: unknown;
  location?: string;
  /** A hub (or a server it started) gave the answer: it carried the hub's version header. */
  fromHub?: boolean;
  /** The redirects a call without a token followed before this answer, first one first. */
  redirects?: readonly AnswerDetails[];
}

/**
 * A failed Jupyter call. `status` is absent when no answer arrived; `body` is the parsed answer and
 * `location` where a redirect pointed.
 */
export class JupyterError extends Error implements AnswerDetails {
  readonly status?: number;
  readonly body?: unknown;
  readonly location?: string;
  readonly fromHub?: boolean;
  readonly redirects?: readonly AnswerDetails[];

  constructor(message: string, details: AnswerDetails & { cause?: unknown } = {}) {
    super(message, { cause: details.cause });
    this.name = 'JupyterError';
    if (details.status !== undefined) {
      this.status = details.status;
      this.body = details.body;
    }
    if (details.location !== undefined) this.location = details.location;
    if (details.fromHub === true) this.fromHub = true;
    if (details.redirects !== undefined && details.redirects.length > 0) {
      this.redirects = details.redirects;
    }
  }
}
