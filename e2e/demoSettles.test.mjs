// The demo as scripts/run.sh starts it: the seeded runs shown in progress finish a while after the
// simulator starts, so Compress on the seeded training is refused while it runs and opens once it
// has completed. A simulator instance of this test's own, as every other test relies on the seeded
// states staying in progress.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rememberedDemoAccount, withApp } from './lib/app.mjs';
import { startOwnServer } from './lib/ownServer.mjs';
import { readTree, selectModel, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_ACCOUNT_URL && process.env.DEMO_EMAIL) && 'no simulator';

const PROJECT = 'demo-project';
const TRAINING = 'mobilenetv3-flowers';
// Long enough for the app to start and show the run in progress on a busy machine.
const SETTLE_SECONDS = 40;
const COLOURS = { completed: '#7697F5', in_progress: '#55BD6C' };
const REFUSAL = 'Please complete your current task before starting a new experiment.';

const colourOf = async (s, name) =>
  (await readTree(s)).flatMap((group) => group.models).find((model) => model.name === name)?.colour;

const bodyText = (s) => s.execute('return document.body.innerText');

async function startCompress(s) {
  await s.clickWhenFree('//button[@aria-label="New task"]');
  await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Compress"]');
}

test('the seeded training in progress completes, and Compress on it opens instead of being refused', { skip }, async () => {
  const server = await startOwnServer({ SIM_SETTLE_SEEDED_SECONDS: String(SETTLE_SECONDS) });
  try {
    await withApp({ ...rememberedDemoAccount(), ...server.settings, projectPath: PROJECT }, async (s) => {
      await waitForTree(s, PROJECT, TRAINING);
      assert.equal(await colourOf(s, TRAINING), COLOURS.in_progress, 'in progress at first');
      await selectModel(s, TRAINING);
      await startCompress(s);
      await s.waitFor('the refusal', async () => (await bodyText(s)).includes(REFUSAL));
      assert.equal((await s.handles()).length, 1);
      // The refused choice leaves the menu open, as a user would find it: closed with Escape.
      if (await s.execute('return document.querySelector(\'[role="menu"]\') !== null')) {
        await s.type(await s.find('[role="menu"]'), '\uE00C');
        await s.waitFor('the menu closed', async () => s.execute('return document.querySelector(\'[role="menu"]\') === null'));
      }

      await s.waitFor(`${TRAINING} completed`, async () => (await colourOf(s, TRAINING)) === COLOURS.completed, (SETTLE_SECONDS + 60) * 1000);
      const [main] = await s.handles();
      await startCompress(s);
      const compress = await s.waitFor('the Compress window', async () => (await s.handles()).find((h) => h !== main), 30000);
      await s.switchTo(compress);
      await s.waitFor('the preset of the settled training', () =>
        s.execute(`return document.querySelector('input[aria-label="Target model directory"]')?.value.endsWith('/${TRAINING}/best_fx.pt')`), 30000);
    });
  } finally {
    await server.remove();
  }
});
