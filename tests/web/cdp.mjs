// A small DevTools protocol client for the browser tests: starts Chromium and drives its pages over the debugging pipe.
//
// Chromium reads protocol messages from its fd 3 and writes to its fd 4, each message a JSON text
// ended by a NUL byte. Pages are reached through flat sessions: every message for a page carries its
// sessionId. Only what the browser tests use is here, with puppeteer's names where there is one.
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { writeFileSync } from 'node:fs';
import { scaled } from './runner.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves as promise does, or to fallback after ms; the timer does not outlive it.
function within(promise, ms, fallback) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// One protocol connection over the pipe: send(method, params, sessionId) resolves to the result or
// rejects with the protocol's error; events reach the listeners of the session they belong to.
class Connection {
  constructor(input, output) {
    this.input = input;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map(); // sessionId -> EventEmitter of its events
    this.closed = null;
    let buffered = '';
    output.setEncoding('utf8');
    output.on('data', (chunk) => {
      const parts = (buffered + chunk).split('\0');
      buffered = parts.pop();
      for (const part of parts) this.receive(JSON.parse(part));
    });
    output.on('close', () => this.close('the browser closed the pipe'));
    input.on('error', () => this.close('the browser closed the pipe'));
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    this.sessions.get(message.sessionId || '')?.emit(message.method, message.params);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error(`${method}: ${this.closed}`));
    const id = this.nextId++;
    this.input.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    return new Promise((resolve, reject) => this.pending.set(id, { method, resolve, reject }));
  }

  close(reason) {
    if (this.closed) return;
    this.closed = reason;
    for (const call of this.pending.values()) call.reject(new Error(`${call.method}: ${reason}`));
    this.pending.clear();
  }
}

// Starts the browser at executable with args; resolves once it answers on the pipe.
export async function launch(executable, args) {
  const child = spawn(executable, [...args, '--remote-debugging-pipe', 'about:blank'], {
    stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'],
    detached: true, // its own process group, so that closing it ends its helpers too
  });
  let output = '';
  const keep = (data) => { output = (output + data).slice(-4000); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const exited = new Promise((resolve) => {
    child.on('exit', resolve);
    child.on('error', (error) => { keep(error.message); resolve(); }); // it could not be started
  });
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const browser = new Browser(child, connection, exited);
  const answered = connection.send('Browser.getVersion').then(() => null, (error) => error.message);
  const problem = await within(Promise.race([answered, exited.then(() => 'it exited')]), scaled(30000),
    `no answer in ${scaled(30000) / 1000} s`);
  if (problem) {
    await browser.close();
    throw new Error(`${executable} did not start (${problem}): ${output}`);
  }
  return browser;
}

class Browser {
  constructor(child, connection, exited) {
    this.child = child;
    this.connection = connection;
    this.exited = exited;
  }

  async newPage() {
    const { targetId } = await this.connection.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.connection.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.connection, sessionId);
    await Promise.all([page.send('Page.enable'), page.send('Runtime.enable')]);
    return page;
  }

  // Asks the browser to quit, gives it five seconds, then ends whatever is left of its process group.
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.connection.send('Browser.close').catch(() => { /* it quits before answering */ });
      await within(this.exited, 5000);
    }
    try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* all gone */ }
    await within(this.exited, 5000);
  }
}

class Page extends EventEmitter {
  constructor(connection, sessionId) {
    super();
    this.connection = connection;
    this.sessionId = sessionId;
    this.events = new EventEmitter();
    connection.sessions.set(sessionId, this.events);
    this.events.on('Runtime.exceptionThrown', ({ exceptionDetails }) => {
      const message = exceptionDetails.exception?.description || exceptionDetails.text;
      this.emit('pageerror', new Error(message));
    });
    this.keyboard = new Keyboard(this);
  }

  // A protocol call for this page, as puppeteer's CDPSession.send.
  send(method, params = {}) {
    return this.connection.send(method, params, this.sessionId);
  }

  // Runs fn(...args) in the page, args and result passed as JSON; an exception in the page rejects.
  async evaluate(fn, ...args) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(args)})`, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    }
    return result.value;
  }

  // Resolves at the next load event of the page's document.
  waitForNavigation() {
    return new Promise((resolve) => this.events.once('Page.loadEventFired', resolve));
  }

  async goto(url) {
    const loaded = this.waitForNavigation();
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`opening ${url}: ${errorText}`);
    await loaded;
  }

  async reload() {
    const loaded = this.waitForNavigation();
    await this.send('Page.reload');
    await loaded;
  }

  // Polls predicate(...args) in the page until it is truthy. A document that is going away (the call
  // fails at the protocol level) counts as not yet; an exception in the predicate, or a browser
  // that has gone, fails at once.
  async waitForFunction(predicate, { timeout, polling }, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      let value = false;
      try {
        value = await this.evaluate(predicate, ...args);
      } catch (error) {
        if (this.connection.closed || error.message.startsWith('in the page:')) throw error;
      }
      if (value) return value;
      if (Date.now() > deadline) throw new Error('timed out');
      await sleep(polling);
    }
  }

  title() {
    return this.evaluate(() => document.title);
  }

  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  // Presses the left button on the element's centre clickCount times, as a double or triple click does.
  async click(selector, { clickCount = 1 } = {}) {
    const { x, y } = await this.evaluate((s) => {
      const element = document.querySelector(s);
      element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const box = element.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }, selector);
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    for (let count = 1; count <= clickCount; count++) {
      for (const type of ['mousePressed', 'mouseReleased']) {
        const buttons = type === 'mousePressed' ? 1 : 0;
        await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons, clickCount: count });
      }
    }
  }

  bringToFront() {
    return this.send('Page.bringToFront');
  }

  // mobile: a phone's viewport (the page's viewport meta counts, and pinch zoom is on); touch: touch
  // events on, as a touch screen has them, with (pointer: coarse).
  async setViewport({ width, height, deviceScaleFactor, mobile = false, touch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }

  // One touch event (x, y in CSS px of the viewport, id), as Input.dispatchTouchEvent takes them:
  // touchStart and touchMove with all the fingers down after it, touchEnd with the fingers lifted
  // (none: all of them), touchCancel with none.
  touch(type, points) {
    return this.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(({ x, y, id }) => ({ x, y, id, radiusX: 1, radiusY: 1, force: 1 })),
    });
  }

  // The page's frame of another site (a cross-site iframe runs as a target of its own): resolves to a
  // Page for the first one that attaches once this is called.
  async childFrame() {
    const attached = new Promise((resolve) => {
      const listener = ({ sessionId, targetInfo }) => {
        if (targetInfo.type !== 'iframe') return;
        this.events.off('Target.attachedToTarget', listener);
        resolve(sessionId);
      };
      this.events.on('Target.attachedToTarget', listener);
    });
    await this.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
    const frame = new Page(this.connection, await attached);
    await frame.send('Runtime.enable');
    return frame;
  }

  async screenshot({ path }) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(path, Buffer.from(data, 'base64'));
  }
}

// Key events as a keyboard sends them. A key is { key, code, keyCode, text } (text for keys that
// type a character); Chromium gives the DOM event keyCode from windowsVirtualKeyCode.
class Keyboard {
  constructor(page) {
    this.page = page;
  }

  down({ key, code, keyCode, text }) {
    return this.page.send('Input.dispatchKeyEvent', {
      type: text ? 'keyDown' : 'rawKeyDown', key, code, windowsVirtualKeyCode: keyCode, text, unmodifiedText: text,
    });
  }

  up({ key, code, keyCode }) {
    return this.page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
  }

  async press(key) {
    await this.down(key);
    await this.up(key);
  }

  // Types each character of text as a key that gives it.
  async type(text) {
    for (const character of text) await this.press({ key: character, text: character });
  }
}
