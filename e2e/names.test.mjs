// Names the user's server holds, on the real app and the real Jupyter server: model folders whose
// names an address could turn into other paths load and open, a file inside one downloads into the
// desktop's download folder (made when missing), a name the server cannot read costs its model
// only, and a start leaves the user's own files alone however much they look like unfinished
// downloads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { rememberedDemoAccount, withApp } from './lib/app.mjs';
import { makeFolder, makeProject, readText, removeTree, serverSettings, writeText } from './lib/server.mjs';
import { readTree, waitForTree } from './lib/tree.mjs';

const skip = !(process.env.HALYARD_JUPYTER_URL && process.env.WORKSPACE_DIR) && 'no simulator';

const PROJECT = `names ${process.pid}`;
// Each is a way an address can go wrong: "\" read as "/", "%" as an escape, "?" and "#" ending
// the path, encoded steps between folders, characters outside ASCII.
const HOSTILE = ['e2 "q\\ü', '100% a?b=c#d', '%2F..%2Fx', 'plus+semi;colon & <tag>', '日本語 🚀'];
// Not valid UTF-8: only the file system can make it; the server lists it but reads it under no
// spelling at all.
const UNREADABLE = Buffer.from('bad\xff', 'latin1');
// How the server lists it, and the page keeps it: the bad byte as a lone surrogate.
const UNREADABLE_NAME = 'bad\udcff';

const settings = () => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: PROJECT });
const title = (s) => s.execute(`return document.querySelector('[data-testid="model-detail"] h1')?.textContent ?? ''`);
const dialogs = (s) => s.execute('return document.querySelectorAll(\'[role="dialog"]\').length');

/** The desktop's download folder, set in the user's XDG folders to one that does not exist yet. */
function useXdgDownloads(home) {
  const folder = path.join(home.dir, 'Téléchargements');
  mkdirSync(home.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(path.join(home.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n`);
  return folder;
}

/** Clicks the model row whose label reads `name` exactly, whatever characters it holds. */
async function openModel(s, name) {
  // Found anew on each try: a refresh may redraw the row, or cover it for a moment.
  await s.waitFor(`a click on the row of ${JSON.stringify(name)}`, async () => {
    const row = await s.execute(
      `return [...document.querySelectorAll('[data-testid="model-tree"] [role="group"] [role="treeitem"]')]
         .find((item) => item.querySelector('.MuiTreeItem-label')?.textContent === arguments[0])
         ?.querySelector('.MuiTreeItem-content') ?? null`,
      [name],
    );
    if (!row) return false;
    const element = Object.values(row)[0];
    await s.untilStill(element);
    await s.click(element);
    return true;
  }, 20000);
}

test('hostile folder names: the project loads, every model opens, one downloads, and an unreadable name costs its model only', { skip }, async () => {
  const record = await readText('demo-project/Trained models/resnet18-cifar10/metadata.json');
  await makeProject(PROJECT);
  try {
    for (const name of HOSTILE) {
      await makeFolder(`${PROJECT}/Trained models/${name}`);
      await writeText(`${PROJECT}/Trained models/${name}/metadata.json`, record);
      await writeText(`${PROJECT}/Trained models/${name}/best.onnx`, `the model of ${name}`);
    }
    const trained = path.join(process.env.WORKSPACE_DIR, PROJECT, 'Trained models');
    mkdirSync(Buffer.concat([Buffer.from(`${trained}/`), UNREADABLE]));

    let downloads;
    await withApp(settings(), async (s) => {
      await waitForTree(s, PROJECT, HOSTILE[0]);
      const names = (await readTree(s)).flatMap((group) => group.models.map((model) => model.name));
      assert.deepEqual([...names].sort(), [...HOSTILE, UNREADABLE_NAME].sort());

      for (const name of HOSTILE) {
        await openModel(s, name);
        await s.waitFor(`the detail view of ${name}`, async () => (await title(s)) === `${PROJECT}/Trained models/${name}`, 20000);
      }

      await openModel(s, UNREADABLE_NAME);
      const notice = await s.waitFor('the notice of the unreadable model', () =>
        s.execute(`return document.querySelector('[data-testid="unreadable-model"]')?.innerText ?? null`));
      assert.match(notice, /This model's results cannot be read\./);
      assert.match(notice, /cannot be sent to the server: it is not valid UTF-8/);

      // The file of a hostile name reaches the download folder as itself.
      await openModel(s, HOSTILE[0]);
      await s.waitFor('its detail view', async () => (await title(s)).endsWith(HOSTILE[0]), 20000);
      await s.clickWhenFree('//*[@data-testid="model-detail"]//button[normalize-space()="Download"]');
      await s.clickWhenFree('//*[@role="dialog"]//*[@role="checkbox"][normalize-space()="best.onnx"]');
      await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="Ok"]');
      await s.waitFor('the dialog to close once the file is saved', async () => (await dialogs(s)) === 0, 30000);
      assert.equal(readFileSync(path.join(downloads, 'best.onnx'), 'utf8'), `the model of ${HOSTILE[0]}`);
    }, { prepare: (home) => { downloads = useXdgDownloads(home); } });
  } finally {
    await removeTree(PROJECT);
  }
});

test("a start leaves the user's own files that look like unfinished downloads", { skip }, async () => {
  const lookAlikes = ['.notes.txt.part-2024ab', '.model.onnx.part-a1B2c3'];
  let downloads;
  await withApp(settings(), async (s) => {
    await s.waitFor('the main window', async () => (await s.execute('return document.body.innerText')).length > 0);
    assert.deepEqual(readdirSync(downloads).sort(), [...lookAlikes].sort());
    for (const name of lookAlikes) assert.equal(readFileSync(path.join(downloads, name), 'utf8'), `the user's ${name}`);
  }, {
    prepare: (home) => {
      downloads = useXdgDownloads(home);
      mkdirSync(downloads);
      for (const name of lookAlikes) writeFileSync(path.join(downloads, name), `the user's ${name}`);
    },
  });
});
