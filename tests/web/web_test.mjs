// The browser tests: the web build in Debian's headless Chromium, driven through the DevTools protocol
// (tests/web/cdp.mjs, over the browser's debugging pipe) with real key events.
// Usage: node web_test.mjs SCENARIO, with SCENARIO one of
//   page      title, cursor, first frame and marker size, D and the keypad with and without Num Lock, Escape
//   lost      a world with a stronger enemy next to the start (found with the web's world printer) ends by itself
//   settings  the default settings, the form's clamping, restart, reload, defaults; the README's screenshot
//   focus     held keys are let go when the page or the canvas loses focus
//   pixels    the GL layer against the native renderer on the same world states; one draw call a frame
//   command   scripts/web.sh serves the page and says where
//   bench     frame times of a 250x250 and a 20x20 world at 1920x1080 (a benchmark: prints, judges nothing)
// The environment (set by tests/web/CMakeLists.txt) names the built page, the probe page, the world
// printer and the native reference. Every step has a deadline; the browser, the servers and the
// temporary folders go on any exit.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveFolder } from '../../scripts/web_serve.mjs';
import { launch as launchChromium } from './cdp.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const scenario = process.argv[2];
const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const facts = JSON.parse(execFileSync(env('QUORVALE_WEB_REFERENCE'), ['facts'], { encoding: 'utf8' }));
const C = facts.colours;
const K = facts.keys;
const KEY_D = { key: 'd', code: 'KeyD', keyCode: K.KEY_D, text: 'd' };
const KEY_ESCAPE = { key: 'Escape', code: 'Escape', keyCode: K.KEY_ESCAPE };

const cleanups = [];
const temporary = (prefix) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), prefix));
  cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
class Failure extends Error {}
const expect = (condition, message) => {
  if (!condition) throw new Failure(message);
};

// --- The browser and the page

async function launch() {
  const browser = await launchChromium(process.env.QUORVALE_CHROMIUM || '/usr/bin/chromium', [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', `--user-data-dir=${temporary('quorvale-chromium-')}`]);
  cleanups.push(() => browser.close());
  return browser;
}

async function serve(folder) {
  const server = await serveFolder(folder, 0);
  cleanups.push(() => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  }));
  return `http://127.0.0.1:${server.address().port}/`;
}

async function newPage(browser, width, height) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  return page;
}

async function waitFor(page, what, predicate, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: 20000, polling: 50 }, ...args);
  } catch {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

// Opens the game with the given setup.txt (the page's saved settings), or the default one, and waits
// for its first frame.
async function openGame(page, url, setup) {
  await page.goto(url);
  if (setup !== undefined) {
    await page.evaluate((text) => localStorage.setItem('quorvale.setup', text), setup);
    await page.reload();
  }
  await waitForGame(page);
}

async function waitForGame(page) {
  await waitFor(page, 'the game to start', () => /Move/.test(document.getElementById('status').textContent));
  await waitFor(page, 'the first frame', () => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const pixel = new Uint8Array(4);
    gl.readPixels(canvas.width >> 1, canvas.height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return pixel[0] + pixel[1] + pixel[2] > 0;
  });
}

// One row of the canvas, y counted from the top as on screen, as [r, g, b] per pixel.
async function canvasRow(page, y) {
  const flat = await page.evaluate((row) => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const pixels = new Uint8Array(canvas.width * 4);
    gl.readPixels(0, canvas.height - 1 - row, canvas.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    return Array.from(pixels);
  }, y);
  const row = [];
  for (let i = 0; i < flat.length; i += 4) row.push(flat.slice(i, i + 3));
  return row;
}

const statusLine = (page) => page.evaluate(() => document.getElementById('status').textContent);

async function canvasPixel(page, x, y) {
  return (await canvasRow(page, y))[x];
}

// Channels that are 0 or 255 must match exactly, the others within two steps, as the engine tests judge.
function isColour(pixel, colour) {
  return pixel.every((value, i) => Math.abs(value - colour[i]) <= (colour[i] === 0 || colour[i] === 255 ? 0 : 2));
}
function expectColour(pixel, colour, what) {
  expect(isColour(pixel, colour), `${what}: pixel ${pixel} is not ${colour}`);
}

// Pixels per world unit on a canvas height pixels high at viewing distance zoom: the view spans
// tan(half the field of view) * zoom from centre to top.
const pixelsPerUnit = (height, zoom) => height / 2 / (Math.tan((facts.fieldOfView / 360) * Math.PI) * zoom);

// The marker's extent through the canvas centre, in pixels: [width, height].
async function markerSize(page, width, height, colour) {
  const cx = width >> 1;
  const cy = height >> 1;
  const row = await canvasRow(page, cy);
  let left = cx;
  let right = cx;
  while (left > 0 && isColour(row[left - 1], colour)) left--;
  while (right < width - 1 && isColour(row[right + 1], colour)) right++;
  const column = await page.evaluate((x) => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const pixels = new Uint8Array(canvas.height * 4);
    gl.readPixels(x, 0, 1, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    return Array.from(pixels);
  }, cx);
  const at = (y) => column.slice((height - 1 - y) * 4, (height - 1 - y) * 4 + 3);
  let top = cy;
  let bottom = cy;
  while (top > 0 && isColour(at(top - 1), colour)) top--;
  while (bottom < height - 1 && isColour(at(bottom + 1), colour)) bottom++;
  return [right - left + 1, bottom - top + 1];
}

// Where the grid starts on a row left of the centre: the first pixel that is not black. It moves left
// as the player walks right.
async function gridLeftEdge(page, y) {
  const row = await canvasRow(page, y);
  return row.findIndex((pixel) => !isColour(pixel, C.BLACK));
}

// --- The web's world printer

// Runs the world printer for the web's rand on each setup in turn and returns the first whose world
// satisfies the predicate, with the world as { creatures: [{x, y, strength}], floor(x, y) }.
function findWorld(setups, predicate) {
  const folder = temporary('quorvale-world-');
  for (const setup of setups) {
    writeFileSync(path.join(folder, 'setup.txt'), setup);
    const lines = execFileSync('node', [env('QUORVALE_WEB_WORLD')], { cwd: folder, encoding: 'utf8' }).split('\n');
    const creatures = lines.filter((l) => l.startsWith('creature ')).map((l) => {
      const [, , x, y, strength] = l.split(' ').map(Number);
      return { x, y, strength };
    });
    const rows = {};
    for (const l of lines.filter((l) => l.startsWith('row '))) {
      const [, y, cells] = l.split(/\s+/);
      rows[Number(y)] = cells;
    }
    const world = { creatures, floor: (x, y) => rows[y] !== undefined && rows[y][x] === '.' };
    if (predicate(world)) return setup;
  }
  throw new Failure('no world of the candidates fits');
}

const setupsOf = (list) => list.map((values) => `${values.join('\n')}\n`);

// A world whose bottom row is open for six cells from the start, with one food and one enemy kept
// away from them. The grid's height decides which random values fall on the bottom row.
function openStartWorld() {
  const candidates = [];
  for (let y = 2; y <= 60; y++) candidates.push([16, y, 3, 2, 10]);
  return findWorld(setupsOf(candidates), (world) =>
    [0, 1, 2, 3, 4, 5].every((x) => world.floor(x, 0)) &&
    world.creatures.every((c) => c.x > 7 || c.y > 2) && world.creatures.some((c) => c.strength > facts.foodMaxStrength));
}

// --- Scenarios

async function scenarioPage() {
  const W = 800;
  const H = 500; // 16:10, so that a wrong aspect ratio shows as an oblong marker
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  await openGame(page, url, openStartWorld());

  expect((await page.title()) === facts.title, `the title is "${await page.title()}"`);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, cursor: getComputedStyle(c).cursor, focused: document.activeElement === c };
  });
  expect(canvas.width === W && canvas.height === H, `the canvas is ${canvas.width}x${canvas.height}, not the page's ${W}x${H}`);
  expect(canvas.cursor === 'none', `the cursor over the canvas is ${canvas.cursor}`);
  expect(canvas.focused, 'the canvas does not have the keyboard');

  // ZOOM 3: a cell is 0.2 units, the marker 0.1.
  const unit = pixelsPerUnit(H, 3);
  const cx = W >> 1;
  const cy = H >> 1;
  expectColour(await canvasPixel(page, cx, cy), C.PLAYER_GREY, 'the player at the centre');
  expectColour(await canvasPixel(page, cx + Math.round(0.075 * unit), cy), C.FLOOR_GREY, 'floor beside the player');
  expectColour(await canvasPixel(page, cx, cy - Math.round(0.075 * unit)), C.FLOOR_GREY, 'floor above the player');
  expectColour(await canvasPixel(page, cx - Math.round(0.3 * unit), cy), C.BLACK, 'outside the grid, left');
  expectColour(await canvasPixel(page, cx, cy + Math.round(0.3 * unit)), C.BLACK, 'outside the grid, below');
  const [markerW, markerH] = await markerSize(page, W, H, C.PLAYER_GREY);
  const wanted = 0.1 * unit;
  expect(Math.abs(markerW - wanted) <= 1 && Math.abs(markerH - wanted) <= 1,
    `the marker is ${markerW}x${markerH} pixels, not ${wanted.toFixed(1)} square`);

  // The grid's left edge, on a row inside the start cell but clear of the marker.
  const edgeRow = cy - Math.round(0.075 * unit);
  const hold = async (press, release, ms = 400) => {
    const before = await gridLeftEdge(page, edgeRow);
    await press();
    await sleep(ms);
    await release();
    await sleep(100);
    return before - (await gridLeftEdge(page, edgeRow));
  };
  const moved = await hold(() => page.keyboard.down(KEY_D), () => page.keyboard.up(KEY_D));
  expect(moved > 5, `holding D moved the grid ${moved} pixels`);

  // The keypad as Chromium reports it: with Num Lock off keypad 6 is the right arrow, with it on it
  // is the keypad code.
  const keypad6 = (code, key, type) => page.send('Input.dispatchKeyEvent', {
    type, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code, code: 'Numpad6', key, location: 3,
    ...(type === 'keyDown' && key === '6' ? { text: '6' } : {}),
  });
  const numLockOff = await hold(() => keypad6(K.KEY_RIGHT, 'ArrowRight', 'rawKeyDown'),
    () => keypad6(K.KEY_RIGHT, 'ArrowRight', 'keyUp'));
  expect(numLockOff === 0, `keypad 6 with Num Lock off moved the grid ${numLockOff} pixels`);
  const numLockOn = await hold(() => keypad6(K.KEY_NUMPAD6, '6', 'keyDown'), () => keypad6(K.KEY_NUMPAD6, '6', 'keyUp'));
  expect(numLockOn > 5, `keypad 6 with Num Lock on moved the grid ${numLockOn} pixels`);

  // Escape ends the game: the page says so and the last frame stays, keys or not.
  await page.keyboard.press(KEY_ESCAPE);
  await waitFor(page, 'the game-over line', () => /ended/.test(document.getElementById('status').textContent));
  const lastFrame = await canvasRow(page, edgeRow);
  const afterEnd = await hold(() => page.keyboard.down(KEY_D), () => page.keyboard.up(KEY_D));
  expect(afterEnd === 0, `the grid moved ${afterEnd} pixels after the game ended`);
  expect(JSON.stringify(await canvasRow(page, edgeRow)) === JSON.stringify(lastFrame), 'the last frame changed');
  expectColour(await canvasPixel(page, cx, cy), C.PLAYER_GREY, 'the player in the last frame');
  const line = await statusLine(page);
  expect(!line.includes('\n') && /Restart|reload/.test(line), `the game-over line says "${line}"`);
}

async function scenarioLost() {
  const W = 800;
  const H = 500;
  // Two creatures: food (strength 0) and an enemy (strength 5) stronger than the starting player.
  const candidates = [];
  for (let x = 2; x <= 8; x++) for (let y = 1; y <= 6; y++) candidates.push([x, y, 3, 2, 10]);
  const setup = findWorld(setupsOf(candidates), (world) =>
    world.floor(0, 0) && world.creatures.some((c) => c.x === 1 && c.y === 0 && c.strength > facts.foodMaxStrength));
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  await openGame(page, url, setup);
  const cell = Math.round(0.2 * pixelsPerUnit(H, 3));
  expectColour(await canvasPixel(page, (W >> 1) + cell, H >> 1), C.ENEMY_GREEN, `the enemy right of the start (${setup.trim().split('\n').join(' ')})`);
  await sleep(300);
  expect(!/ended/.test(await statusLine(page)), 'the game ended before the player moved');
  await page.keyboard.down(KEY_D);
  await waitFor(page, 'the lost game to end', () => /ended/.test(document.getElementById('status').textContent));
  await page.keyboard.up(KEY_D);
  // The losing frame stays: the player has walked onto the enemy's cell, and the creature it met is
  // out of play and no longer drawn; it was the only enemy, so the board shows the cleared colours.
  await sleep(300);
  const row = await canvasRow(page, H >> 1);
  expectColour(row[W >> 1], C.PLAYER_RED, 'the player in the last frame');
  expect(!row.some((pixel) => isColour(pixel, C.ENEMY_GREEN)), 'the enemy met is still drawn in the last frame');
  const left = await gridLeftEdge(page, (H >> 1) - Math.round(0.075 * pixelsPerUnit(H, 3)));
  expect(left < (W >> 1) - cell, `the last frame does not show the player on the enemy's cell (grid edge at ${left})`);
}

async function formValues(page) {
  return page.evaluate(() => ['X_SIZE', 'Y_SIZE', 'ZOOM', 'NUMBER_ENTITIES', 'PCSpeed']
    .map((name) => document.getElementById(name).value).join(' '));
}

async function scenarioSettings() {
  const W = 1280;
  const H = 800;
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);

  // A fresh browser: the repository's setup.txt.
  await page.goto(url);
  await waitForGame(page);
  const defaults = readFileSync(path.join(env('QUORVALE_SOURCE_DIR'), 'setup.txt'), 'utf8')
    .split(/\r?\n/).slice(0, 5).map((line) => String(parseInt(line, 10))).join(' ');
  expect((await formValues(page)) === defaults, `the form shows ${await formValues(page)}, not the defaults ${defaults}`);
  // The start cell is floor: the shell drops the first value of Emscripten's rand, which is 0 on
  // every build and would make it wall.
  expectColour(await canvasPixel(page, (W >> 1) + Math.round(0.075 * pixelsPerUnit(H, 3)), H >> 1), C.FLOOR_GREY,
    'the default world\'s start cell');
  await sleep(200);
  await page.screenshot({ path: path.resolve('web-screenshot.png') });

  // What is typed goes to setup.txt as it stands; the loader clamps it, and the form shows what it used.
  const cases = [
    { typed: ['999', '3', '2.7', '77', '-5'], used: '250 3 2 50 -5', zoom: 2 },
    { typed: ['-3', '12', '0', '-2', '0'], used: '0 12 0 0 0', zoom: 0 },
    { typed: ['4', '-1', '150', '5', '10'], used: '4 0 150 0 10', zoom: 150 },
  ];
  for (const { typed, used, zoom } of cases) {
    for (const [i, name] of ['X_SIZE', 'Y_SIZE', 'ZOOM', 'NUMBER_ENTITIES', 'PCSpeed'].entries()) {
      await page.click(`#${name}`, { clickCount: 3 });
      await page.keyboard.type(typed[i]);
    }
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await waitFor(page, 'the restarted game', () => /Move/.test(document.getElementById('status').textContent));
    await sleep(300);
    const shown = await formValues(page);
    expect(shown === used, `typed ${typed.join(' ')}: the form shows ${shown}, not ${used}`);
    // The frame follows the settings in use: the marker's size gives the viewing distance; outside the
    // near and far planes the frame is black.
    const centre = await canvasPixel(page, W >> 1, H >> 1);
    if (zoom > facts.nearPlane && zoom <= facts.farPlane) {
      const colour = used.split(' ')[3] === '0' ? C.PLAYER_RED : C.PLAYER_GREY;
      expectColour(centre, colour, `the player with ${used}`);
      const [markerW] = await markerSize(page, W, H, colour);
      const wanted = 0.1 * pixelsPerUnit(H, zoom);
      expect(Math.abs(markerW - wanted) <= 1, `with ${used} the marker is ${markerW} pixels wide, not ${wanted.toFixed(1)}`);
    } else {
      expectColour(centre, C.BLACK, `the centre with ${used}`);
    }
    // A reload keeps them.
    await page.reload();
    await waitFor(page, 'the reloaded game', () => /Move/.test(document.getElementById('status').textContent));
    expect((await formValues(page)) === used, `after a reload the form shows ${await formValues(page)}, not ${used}`);
  }

  await Promise.all([page.waitForNavigation(), page.click('#defaults')]);
  await waitForGame(page);
  expect((await formValues(page)) === defaults, `after Default settings the form shows ${await formValues(page)}`);
}

async function scenarioFocus() {
  const W = 800;
  const H = 500;
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  await openGame(page, url, openStartWorld());
  const edgeRow = (H >> 1) - Math.round(0.075 * pixelsPerUnit(H, 3));
  const drift = async () => {
    const before = await gridLeftEdge(page, edgeRow);
    await sleep(400);
    return before - (await gridLeftEdge(page, edgeRow));
  };

  // D held, then the focus goes to the settings form: the key-up goes there, not to the game.
  await page.keyboard.down(KEY_D);
  expect((await drift()) > 5, 'holding D does not move the grid');
  await page.focus('#X_SIZE');
  await sleep(100);
  expect((await drift()) === 0, 'the grid kept moving after the canvas lost the focus');
  await page.keyboard.up(KEY_D);

  // D held, then another tab takes the window's focus; back on the game, the key is let go.
  await page.focus('#canvas');
  await page.keyboard.down(KEY_D);
  expect((await drift()) > 5, 'holding D again does not move the grid');
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  await page.bringToFront();
  await page.focus('#canvas');
  await sleep(200);
  expect((await drift()) === 0, 'the grid kept moving after the page lost the focus');
}

// Opens the probe page on a canvas of width x height with the engine started on it.
async function openProbe(browser, width, height) {
  const url = await serve(env('QUORVALE_WEB_PROBE'));
  const page = await newPage(browser, width, height);
  await page.goto(url);
  await waitFor(page, 'the probe page', () => document.body.dataset.ready === 'yes');
  const started = await page.evaluate((w, h) => {
    const canvas = document.getElementById('canvas');
    canvas.width = w;
    canvas.height = h;
    return Module._ProbeStart(w, h);
  }, width, height);
  expect(started === 1, 'no WebGL context on the probe page');
  return page;
}

// Compares the probe page's frame of each scene with the native renderer's.
async function scenarioPixels() {
  const W = 640;
  const H = 400;
  const browser = await launch();
  const page = await openProbe(browser, W, H);

  for (let scene = 0; scene < 2; scene++) {
    const native = execFileSync(env('QUORVALE_WEB_REFERENCE'), ['frame', String(scene), String(W), String(H)],
      { maxBuffer: W * H * 4 + 1024 });
    const { base64, drawCalls } = await page.evaluate((s) => {
      window.drawCalls = 0;
      Module._ProbeDrawScene(s);
      const calls = window.drawCalls;
      const gl = document.getElementById('canvas').getContext('webgl');
      const data = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
      gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, data);
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return { base64: btoa(text), drawCalls: calls };
    }, scene);
    const web = Buffer.from(base64, 'base64');
    expect(web.length === native.length, `scene ${scene}: ${web.length / 4} pixels in the browser, ${native.length / 4} natively`);
    expect(drawCalls === 1, `scene ${scene} took ${drawCalls} draw calls, not one`);

    // Every pixel, row 0 at the bottom in both. The two rasterisers may place a quad's edge half a
    // pixel apart, so a pixel may differ only where the native frame has the browser's colour right
    // beside it; anywhere else (a cell's inside, a wrong colour, a misplaced or missing quad) it fails.
    const names = Object.keys(C);
    const nameOf = (frame, i) => names.find((n) => isColour([frame[i], frame[i + 1], frame[i + 2]], C[n])) ||
      `(${frame[i]}, ${frame[i + 1]}, ${frame[i + 2]})`;
    const same = (a, i, b, j) => a[i] === b[j] && a[i + 1] === b[j + 1] && a[i + 2] === b[j + 2];
    let edge = 0;
    let wrong = 0;
    let first = '';
    for (let y = 0; y < H; y++) {
      for (let x = 0; x < W; x++) {
        const i = (y * W + x) * 4;
        if (same(web, i, native, i)) continue;
        let beside = false;
        for (let dy = -1; dy <= 1 && !beside; dy++)
          for (let dx = -1; dx <= 1 && !beside; dx++) {
            const nx = x + dx;
            const ny = y + dy;
            beside = nx >= 0 && nx < W && ny >= 0 && ny < H && same(web, i, native, (ny * W + nx) * 4);
          }
        if (beside) {
          edge++;
        } else {
          if (!wrong) first = `(${x}, ${H - 1 - y}) is ${nameOf(web, i)} in the browser, ${nameOf(native, i)} natively`;
          wrong++;
        }
      }
    }
    console.log(`scene ${scene}: ${edge} edge pixels of ${W * H} differ by a pixel's shift, ${wrong} otherwise`);
    expect(wrong === 0, `scene ${scene}: ${wrong} pixels differ away from an edge; the first, ${first}`);
  }
}

async function scenarioCommand() {
  const source = env('QUORVALE_SOURCE_DIR');
  const probe = await serveFolder(os.tmpdir(), 0); // a free port, let go at once
  const port = probe.address().port;
  await new Promise((resolve) => probe.close(resolve));
  const child = spawn('bash', [path.join(source, 'scripts/web.sh')], {
    env: { ...process.env, QUORVALE_WEB_PORT: String(port) }, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
  });
  cleanups.push(() => { try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ } });
  let output = '';
  child.stdout.on('data', (data) => { output += data; });
  child.stderr.on('data', (data) => { output += data; });
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 120000;
  while (!output.includes(`open ${url}`)) {
    expect(child.exitCode === null, `web.sh stopped (${child.exitCode}): ${output}`);
    expect(Date.now() < deadline, `web.sh never said where to open the page: ${output}`);
    await sleep(100);
  }
  const page = await fetch(url);
  expect(page.ok && (await page.text()).includes(`<title>${facts.title}</title>`), 'the served page has no title');
  const wasm = await fetch(`${url}quorvale.wasm`);
  expect(wasm.ok && wasm.headers.get('content-type') === 'application/wasm', `quorvale.wasm is served as ${wasm.headers.get('content-type')}`);
  expect((await fetch(`${url}..%2f..%2fCMakeLists.txt`)).status === 404, 'the server serves files outside the page');

  const built = spawn('bash', [path.join(source, 'scripts/web.sh'), '--build'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let buildOutput = '';
  built.stdout.on('data', (data) => { buildOutput += data; });
  built.stderr.on('data', (data) => { buildOutput += data; });
  const code = await new Promise((resolve) => built.on('exit', resolve));
  expect(code === 0 && !buildOutput.includes('open http'), `web.sh --build: exit ${code}, ${buildOutput}`);
}

async function scenarioBench() {
  const W = 1920;
  const H = 1080;
  const browser = await launch();
  const page = await openProbe(browser, W, H);
  const frames = Number(process.env.QUORVALE_WEB_BENCH_FRAMES || 100);
  const runs = Number(process.env.QUORVALE_WEB_BENCH_RUNS || 9);
  const results = {};
  for (const size of [20, 250]) {
    // Each run: frames as the shell runs them, each waited for with a one-pixel read back.
    const times = await page.evaluate((s, n, r) => {
      Module._ProbeBenchWorld(s);
      const gl = document.getElementById('canvas').getContext('webgl');
      const pixel = new Uint8Array(4);
      const frame = () => {
        Module._ProbeCycle();
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      };
      for (let i = 0; i < 20; i++) frame();
      const perRun = [];
      for (let run = 0; run < r; run++) {
        const start = performance.now();
        for (let i = 0; i < n; i++) frame();
        perRun.push((performance.now() - start) / n);
      }
      return perRun;
    }, size, frames, runs);
    times.sort((a, b) => a - b);
    results[size] = times[times.length >> 1];
    console.log(`web ${size}x${size}: median ${results[size].toFixed(3)} ms per frame (runs: ${times.map((t) => t.toFixed(3)).join(' ')})`);
  }
  console.log(`web 250x250 / 20x20: ${(results[250] / results[20]).toFixed(2)}`);
}

const scenarios = {
  page: scenarioPage, lost: scenarioLost, settings: scenarioSettings, focus: scenarioFocus,
  pixels: scenarioPixels, command: scenarioCommand, bench: scenarioBench,
};

async function main() {
  if (!scenarios[scenario]) {
    console.error(`usage: node web_test.mjs ${Object.keys(scenarios).join('|')}`);
    return 2;
  }
  const budget = Number(process.env.QUORVALE_WEB_SECONDS || 150) * 1000;
  let timer;
  try {
    await Promise.race([scenarios[scenario](), new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Failure('out of time')), budget);
    })]);
    console.log(`passed: ${scenario}`);
    return 0;
  } catch (error) {
    console.error(`FAIL (${scenario}): ${error instanceof Failure ? error.message : error.stack}`);
    return 1;
  } finally {
    clearTimeout(timer);
    for (const cleanup of cleanups.reverse()) {
      try { await cleanup(); } catch { /* already gone */ }
    }
  }
}

process.exitCode = await main();
