// Captures the sign-in and project screens of the real app against the simulator, one PNG per
// screen, for looking at after a change. Run inside the test desktop with the simulator's
// environment (see scripts/test-desktop.sh):
//   scripts/with-desktop.sh node e2e/tools/screenshots.mjs OUT_DIR
import { mkdirSync } from 'node:fs';
import { rememberedDemoAccount, signIn, withApp } from '../lib/app.mjs';
import { settledShot } from '../lib/screenshot.mjs';
import { makeFolder, makeProject, readText, removeTree, serverSettings, writeText } from '../lib/server.mjs';
import { freePort } from '../lib/webdriver.mjs';

const out = process.argv[2];
if (!out || !process.env.HALYARD_JUPYTER_URL || !process.env.DEMO_EMAIL) {
  console.error('usage: node e2e/tools/screenshots.mjs OUT_DIR (with the simulator environment)');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

const shot = (name) => settledShot(out, name);

const signedIn = (extra = {}) => ({ ...rememberedDemoAccount(), ...serverSettings(), projectPath: 'demo-project', ...extra });

await withApp(null, async (s) => {
  await s.waitForElement('[data-testid="login-page"]');
  await shot('login');
  await signIn(s, { email: process.env.DEMO_EMAIL, password: 'wrong-password' });
  await s.waitFor('the message', async () => (await s.execute('return document.body.innerText')).includes('Invalid email'));
  await shot('login-refused');
});

await withApp(rememberedDemoAccount(), async (s) => {
  await s.type(await s.waitForElement('input[name="ip"]', 30000), '127.0.0.1');
  await shot('server-host-invalid');
  await s.execute(`document.querySelector('input[name="ip"]').select()`);
  await s.type(await s.find('input[name="ip"]'), 'http://127.0.0.1');
  await s.type(await s.find('input[name="port"]'), '9');
  await s.clickWhenFree('[role="dialog"] button[type="submit"]');
  await s.waitFor('Try Again', async () => (await s.execute('return document.body.innerText')).includes('Try Again'));
  await shot('server-host-failed');
  await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
  await s.waitForElement('[data-testid="missing-server"]');
  await shot('missing-server');
});

await withApp(null, async (s) => {
  await s.waitFor('the note', async () => (await s.execute('return document.body.innerText')).includes('will not be remembered'));
  await shot('login-no-keyring');
}, { prepare: (home) => { home.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${home.dir}/no-bus`; } });

const closedPort = await freePort();
await withApp(null, async (s) => {
  await signIn(s, { email: process.env.DEMO_EMAIL, password: 'any-password' });
  await s.waitFor('the reason', async () => (await s.execute('return document.body.innerText')).includes('Cannot reach'));
  await shot('login-unreachable');
}, { prepare: (home) => { home.env.HALYARD_ACCOUNT_URL = `http://127.0.0.1:${closedPort}/`; } });

await withApp(signedIn(), async (s) => {
  await s.waitForElement('[data-testid="model-tree"] [role="treeitem"] p', 30000);
  await shot('main-tree');
  await s.clickWhenFree('button[aria-label="Settings"]');
  await shot('settings-menu');
  await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Server Host"]');
  await shot('server-host');
  await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
  await s.clickWhenFree('button[aria-label="New"]');
  await s.type(await s.waitForElement('input[name="projectPath"]'), 'demo-project');
  await s.clickWhenFree('[role="dialog"] button[type="submit"]');
  await s.waitFor('the duplicate message', async () => (await s.execute('return document.body.innerText')).includes('duplicated'));
  await shot('new-project-duplicate');
  await s.clickWhenFree('[role="dialog"] button[aria-label="Close"]');
  await s.waitFor('the dialog to close', async () => (await s.findAll('[role="dialog"]')).length === 0);
  await s.clickWhenFree('[data-testid="model-tree"] button');
  await s.waitForElement('[aria-label="Projects"] [role="button"]');
  await shot('select-project');
});

const scratch = `screens-${process.pid}`;
const record = JSON.parse(await readText('demo-project/Trained models/resnet18-cifar10/metadata.json'));
await makeProject(scratch);
try {
  await withApp(signedIn({ projectPath: scratch }), async (s) => {
    await s.waitForElement('[data-testid="empty-project"]', 30000);
    await shot('empty-project');
    // Back to the demo project, whose listing is cached: expanded, its first model selected.
    await s.clickWhenFree('[data-testid="model-tree"] button');
    await s.clickWhenFree('//*[@role="dialog"]//*[@role="button"][normalize-space()="demo-project"]');
    await s.clickWhenFree('//*[@role="dialog"]//button[normalize-space()="OK"]');
    await s.waitForElement('[data-testid="model-detail"]', 30000);
    await shot('project-switched-back');
  });
  await makeFolder(`${scratch}/Trained models/broken-run`);
  await writeText(`${scratch}/Trained models/broken-run/metadata.json`, '{"status": "in_pro');
  await withApp(signedIn({ projectPath: scratch }), async (s) => {
    await s.waitForElement('[data-testid="unreadable-model"]', 30000);
    await shot('unreadable-model');
  });
  await makeProject(`${scratch}-models`, { 'resnet18-copy': record });
  await withApp(signedIn({ projectPath: `${scratch}-models` }), async (s) => {
    const row = await s.waitForElement('//*[@role="treeitem"][not(.//*[@role="treeitem"])]/div', 30000);
    await s.contextClick(row);
    await s.waitForElement('//*[@role="menuitem"][normalize-space()="Delete"]');
    await shot('context-menu');
    await s.clickWhenFree('//*[@role="menuitem"][normalize-space()="Delete"]');
    await s.waitForElement('//*[@role="dialog"][.//*[normalize-space()="Delete a directory"]]');
    await shot('confirm-delete');
  });
} finally {
  await removeTree(scratch);
  await removeTree(`${scratch}-models`);
}
