// A small W3C WebDriver client for WebKitWebDriver, enough to drive the real app.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { setTimeout as delay } from 'node:timers/promises';
import { processTree } from './processes.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** A selector starting with "/" or "(" is XPath (to find by text); anything else is CSS. */
const locator = (selector) => ({
  using: /^[/(]/.test(selector) ? 'xpath' : 'css selector',
  value: selector,
});

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {}

// The code points WebDriver gives the keys that type no character.
const KEYS = {
  Backspace: '\uE003',
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
  Escape: '\uE00C',
  Space: '\uE00D',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  F10: '\uE03A',
};

function keyValue(name) {
  if (name.length === 1) return name;
  if (!(name in KEYS)) throw new WebDriverError(`no key named ${name}`);
  return KEYS[name];
}

/** Polls `check` until it returns a truthy value, which it returns; fails with `what` after `ms`. */
export async function waitFor(what, check, ms = 15000) {
  const until = Date.now() + ms;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (e) {
      last = e;
    }
    if (Date.now() > until) {
      throw new WebDriverError(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    }
    await delay(150);
  }
}

/** One running WebKitWebDriver process. */
export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    child.stdout.on('data', (d) => driver.log.push(String(d)));
    child.stderr.on('data', (d) => driver.log.push(String(d)));
    for (let i = 0; i < 100; i += 1) {
      try {
        const res = await fetch(`${driver.base}/status`);
        if (res.ok) return driver;
      } catch {
        // not listening yet
      }
      await delay(100);
    }
    child.kill();
    throw new WebDriverError(`WebKitWebDriver did not start: ${driver.log.join('')}`);
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.log = [];
  }

  async send(method, path, body) {
    const res = await fetch(`${this.base}${path}`, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : undefined,
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await res.json();
    if (!res.ok) {
      const { error, message } = json.value ?? {};
      throw new WebDriverError(`${method} ${path}: ${error}: ${message}`);
    }
    return json.value;
  }

  async newSession(binary, args = ['--automation']) {
    const value = await this.send('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(this, value.sessionId);
  }

  /**
   * Stops the driver and whatever it started. The app hides rather than closes its main window,
   * so it outlives the session; it also holds the driver's output pipes open.
   */
  async stop() {
    const started = processTree(this.child.pid).slice(1);
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      this.child.kill('SIGTERM');
      await exited;
    }
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    this.child.stdout.destroy();
    this.child.stderr.destroy();
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  cmd(method, path, body) {
    return this.driver.send(method, `/session/${this.id}${path}`, body);
  }

  /** Runs `body` (a function's source body) in the page; `done` is the last argument. */
  executeAsync(script, args = []) {
    return this.cmd('POST', '/execute/async', { script, args });
  }

  execute(script, args = []) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  url() {
    return this.cmd('GET', '/url');
  }

  handles() {
    return this.cmd('GET', '/window/handles');
  }

  switchTo(handle) {
    return this.cmd('POST', '/window', { handle });
  }

  async find(selector) {
    const el = await this.cmd('POST', '/element', locator(selector));
    return el[ELEMENT];
  }

  /** Waits until an element matching `selector` is drawn, then returns it. */
  waitForElement(selector, ms = 15000) {
    return this.waitFor(`an element ${selector}`, () => this.find(selector), ms);
  }

  /** Clicks the element matching `selector` as soon as it is drawn and nothing covers it. */
  clickWhenFree(selector, ms = 20000) {
    return this.waitFor(`a click on ${selector}`, async () => {
      const element = await this.find(selector);
      await this.untilStill(element);
      await this.click(element);
      return true;
    }, ms);
  }

  /**
   * Waits until the element has kept its place and size for three frames, as a user's eye waits
   * for a menu or a section to finish opening before clicking in it: a click aimed mid-animation
   * lands where the element was a moment before.
   */
  untilStill(element) {
    return this.executeAsync(
      `const element = arguments[0];
       const done = arguments[arguments.length - 1];
       let last = '';
       let still = 0;
       const started = performance.now();
       const look = () => {
         const r = element.getBoundingClientRect();
         const place = [r.x, r.y, r.width, r.height].join();
         still = place === last ? still + 1 : 0;
         last = place;
         if (still >= 3 || performance.now() - started > 2000) done(null);
         else requestAnimationFrame(look);
       };
       requestAnimationFrame(look);`,
      [{ [ELEMENT]: element }],
    );
  }

  async findAll(selector) {
    const els = await this.cmd('POST', '/elements', locator(selector));
    return els.map((e) => e[ELEMENT]);
  }

  text(element) {
    return this.cmd('GET', `/element/${element}/text`);
  }

  click(element) {
    return this.cmd('POST', `/element/${element}/click`, {});
  }

  /** Moves the pointer to `x`, `y` pixels off the element's centre, as a user moves the mouse. */
  async pointTo(element, x = 0, y = 0) {
    await this.cmd('POST', '/actions', {
      actions: [{
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: { [ELEMENT]: element }, x, y }],
      }],
    });
    await this.cmd('DELETE', '/actions');
  }

  /** A right click on the element's centre, through the pointer as a user gives it. */
  async contextClick(element) {
    await this.untilStill(element);
    await this.cmd('POST', '/actions', {
      actions: [{
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { [ELEMENT]: element }, x: 0, y: 0 },
          { type: 'pointerDown', button: 2 },
          { type: 'pointerUp', button: 2 },
        ],
      }],
    });
    await this.cmd('DELETE', '/actions');
  }

  /**
   * Presses keys on the keyboard as a user does, one after the other, into whatever has the focus:
   * each is a key name ("Tab", "ArrowDown", "Escape") or keys held together ("Shift+Tab").
   */
  async press(...chords) {
    const actions = [];
    for (const chord of chords) {
      const keys = chord.split('+').map(keyValue);
      for (const value of keys) actions.push({ type: 'keyDown', value });
      for (const value of [...keys].reverse()) actions.push({ type: 'keyUp', value });
    }
    await this.keyActions(actions);
  }

  /** Types `text` on the keyboard into whatever has the focus. */
  async typeKeys(text) {
    await this.keyActions([...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]));
  }

  async keyActions(actions) {
    await this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.cmd('DELETE', '/actions');
  }

  type(element, text) {
    return this.cmd('POST', `/element/${element}/value`, { text });
  }

  /** Polls `check` until it returns a truthy value; fails with `what` after `ms`. */
  waitFor(what, check, ms = 15000) {
    return waitFor(what, check, ms);
  }

  async close() {
    try {
      await this.cmd('DELETE', '');
    } catch {
      // the app may already have ended
    }
  }
}
