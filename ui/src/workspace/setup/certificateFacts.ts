// What the Server Host dialog says about a server certificate the system does not trust, so that
// a person can decide before trusting it: a changed certificate is told apart from a new one.

import type { CertificateProblem, ServerCertificate } from '../../bridge/hostApi';

/**
 * "new": not trusted and not pinned, so the user may trust it; "changed": another certificate
 * than the pinned one, refused until the pin is forgotten; "accepted": nothing to decide (the
 * system trusts it, or it is the pinned one).
 */
export type CertificateVerdict = 'new' | 'changed' | 'accepted';

export function certificateVerdict(
  certificate: ServerCertificate,
  pin: string | null,
): CertificateVerdict {
  if (pin !== null) return certificate.fingerprint === pin ? 'accepted' : 'changed';
  return certificate.trusted ? 'accepted' : 'new';
}

function day(iso: string): string {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? iso : new Date(time).toISOString().slice(0, 10);
}

/** The system's objections in words; `host` is the name the user typed. */
export function certificateProblemTexts(certificate: ServerCertificate, host: string): string[] {
  const texts: Record<CertificateProblem, string> = {
    'unknown-issuer':
      'Issued by an authority the system does not know (a self-signed certificate, say)',
    'bad-identity': `Made out to another host name than ${host}`,
    expired: `Expired on ${day(certificate.validUntil)}`,
    'not-yet-valid': `Not valid before ${day(certificate.validFrom)}`,
    revoked: 'Revoked by its issuer',
    insecure: 'Signed with an insecure algorithm',
    'generic-error': 'Unusable for a reason the system does not name',
  };
  return certificate.problems.map((problem) => texts[problem]);
}

/** The facts shown for any certificate, label and value. */
export function certificateFacts(certificate: ServerCertificate): [string, string][] {
  return [
    ['Subject', certificate.subject],
    ['Issuer', certificate.issuer],
    ['Valid', `${day(certificate.validFrom)} to ${day(certificate.validUntil)}`],
    ['SHA-256', certificate.fingerprint],
  ];
}

/** Whether a failed call was refused for the server's certificate (the host's words). */
export function isCertificateRefusal(reason: string): boolean {
  return /The server's certificate (is not trusted|has changed)/.test(reason);
}
