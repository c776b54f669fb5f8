// Firefox, through its own remote protocol (Marionette: JSON messages, each as "length:text", over TCP),
// for the browser tests that need a second browser engine.
import os from 'node:os';
import { serveFolder } from '../../scripts/web_serve.mjs';
import { sleep } from './runner.mjs';

export class Marionette {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    let buffered = Buffer.alloc(0);
    this.greeting = new Promise((resolve) => { this.greeted = resolve; });
    socket.on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (;;) {
        const colon = buffered.indexOf(':');
        if (colon < 0) return;
        const length = Number(buffered.toString('latin1', 0, colon));
        if (buffered.length < colon + 1 + length) return;
        const message = JSON.parse(buffered.toString('utf8', colon + 1, colon + 1 + length));
        buffered = buffered.subarray(colon + 1 + length);
        if (!Array.isArray(message)) {
          this.greeted(message);
          continue;
        }
        const [, id, error, result] = message;
        const call = this.pending.get(id);
        this.pending.delete(id);
        if (error) call?.reject(new Error(`${call.command}: ${error.error}: ${error.message}`));
        else call?.resolve(result);
      }
    });
    socket.on('close', () => {
      for (const call of this.pending.values()) call.reject(new Error(`${call.command}: Firefox closed the connection`));
    });
  }

  send(command, params = {}) {
    const id = this.nextId++;
    const text = Buffer.from(JSON.stringify([0, id, command, params]));
    this.socket.write(`${text.length}:`);
    this.socket.write(text);
    return new Promise((resolve, reject) => this.pending.set(id, { command, resolve, reject }));
  }
}

// A page in Firefox with the few calls the scenarios use, named as for Chromium's pages.
export class FirefoxPage {
  constructor(marionette) {
    this.marionette = marionette;
    this.keyboard = {
      down: ({ key }) => this.keys([{ type: 'keyDown', value: key === 'Escape' ? '\uE00C' : key }]),
      up: ({ key }) => this.keys([{ type: 'keyUp', value: key === 'Escape' ? '\uE00C' : key }]),
      press: async (key) => { await this.keyboard.down(key); await this.keyboard.up(key); },
    };
  }

  keys(actions) {
    return this.marionette.send('WebDriver:PerformActions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  async evaluate(fn, ...args) {
    const { value } = await this.marionette.send('WebDriver:ExecuteScript', {
      script: `return (${fn})(...arguments);`, args,
    });
    return value;
  }

  async waitForFunction(predicate, { timeout, polling }, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      let value = false;
      try { value = await this.evaluate(predicate, ...args); } catch { /* the document is changing */ }
      if (value) return value;
      if (Date.now() > deadline) throw new Error('timed out');
      await sleep(polling);
    }
  }

  goto(url) { return this.marionette.send('WebDriver:Navigate', { url }); }
  reload() { return this.marionette.send('WebDriver:Refresh'); }
}

export async function freePort() {
  const probe = await serveFolder(os.tmpdir(), 0);
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}
