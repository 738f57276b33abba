// Writes the notices of the third-party packages that the embedded interface bundles: every
// package the UI's lock file installs for production, with its licence name and licence text.
// Usage: node third-party-notices.mjs UI_DIR OUT_FILE
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [uiDir, out] = process.argv.slice(2);
if (!uiDir || !out) {
  console.error('usage: node third-party-notices.mjs UI_DIR OUT_FILE');
  process.exit(2);
}

const lock = JSON.parse(readFileSync(path.join(uiDir, 'package-lock.json'), 'utf8'));
const licenceFile = /^(licen[cs]e|copying)([-.][\w.-]*)?$/i;

const sections = [];
for (const [where, entry] of Object.entries(lock.packages)) {
  if (where === '' || entry.dev) continue;
  const folder = path.join(uiDir, where);
  const manifest = JSON.parse(readFileSync(path.join(folder, 'package.json'), 'utf8'));
  const licence = manifest.license ?? entry.license;
  if (!licence) throw new Error(`${where}: no licence named in its package.json`);
  const textFile = existsSync(folder) && readdirSync(folder).find((name) => licenceFile.test(name));
  const text = textFile
    ? readFileSync(path.join(folder, textFile), 'utf8').trim()
    : `The package ships no licence text; its licence is ${licence}.`;
  sections.push(`${manifest.name} ${manifest.version} (${licence})\n\n${text}\n`);
}
sections.sort();
const header =
  'Halyard embeds its interface, built from the following packages, in the halyard program.\n';
writeFileSync(out, [header, ...sections].join(`\n${'-'.repeat(72)}\n\n`));
