// Runs the axe-core accessibility engine (ui's dev dependency) in the current window's page, as a
// WebDriver user script, and keeps what it found per screen.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const engine = readFileSync(fileURLToPath(new URL('../../ui/node_modules/axe-core/axe.min.js', import.meta.url)), 'utf8');

/** The impacts that fail a screen; "minor" and "moderate" ones are reported only. */
export const BLOCKING_IMPACTS = ['serious', 'critical'];

/**
 * The page's violations once its transitions are over (a dialog fading in has its colours half
 * way): [{id, impact, help, targets, detail}], one target selector per element found, and what
 * is wrong with the first of them.
 */
export async function pageViolations(s) {
  await s.waitFor('the page to stop moving', () =>
    s.execute(`return document.getAnimations()
      .filter((a) => a.playState === 'running' && a.effect && a.effect.getTiming().iterations !== Infinity).length === 0`));
  await s.execute(`if (!window.axe) { ${engine}\n }`);
  const result = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.axe.run(document, { resultTypes: ['violations'] })
       .then((r) => done({ ok: true, violations: r.violations.map((v) => ({
         id: v.id, impact: v.impact, help: v.help, targets: v.nodes.map((n) => n.target.join(' ')),
         detail: v.nodes[0] ? v.nodes[0].failureSummary : '' })) }),
             (e) => done({ ok: false, error: String(e) }));`,
  );
  if (!result.ok) throw new Error(`axe failed: ${result.error}`);
  return result.violations;
}

/** Audits screens one by one and keeps the findings of each under its name. */
export class Audit {
  constructor() {
    this.screens = [];
  }

  async check(s, screen) {
    const violations = await pageViolations(s);
    this.screens.push({ screen, violations });
    return violations;
  }

  /** The blocking violations of the screens checked so far, as lines for an assertion message. */
  blocking() {
    return this.screens.flatMap(({ screen, violations }) =>
      violations
        .filter((v) => BLOCKING_IMPACTS.includes(v.impact))
        .map((v) => `${screen}: ${v.impact} ${v.id} (${v.help}) at ${v.targets.slice(0, 3).join(', ')}`));
  }
}
