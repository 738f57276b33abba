// The example code is shown and copied, so the account password never appears in it.

export const PASSWORD_MASK = '********';

// The body of a JSON string as the script generator writes values: no raw quote or line break.
const stringBody = String.raw`(?:[^"\\\n]|\\.)*`;
const credentials = new RegExp(
  String.raw`(Halyard\(email="${stringBody}", password=")(${stringBody})(")`,
  'g',
);

/**
 * `script` with the password of every sign-in line ("Halyard(email=…, password=…)") replaced by
 * the mask. A script generated from the masked form record passes unchanged; this guards the view
 * against being handed the script meant for the terminal.
 */
export function maskPassword(script: string): string {
  return script.replace(credentials, `$1${PASSWORD_MASK}$3`);
}
