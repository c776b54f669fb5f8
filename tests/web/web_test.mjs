// The browser tests: the web build in Debian's headless Chromium, driven through the DevTools protocol
// (tests/web/cdp.mjs, over the browser's debugging pipe) with real key and touch events; a headed
// Chromium and Firefox ESR (through its Marionette protocol) under Xvfb where a real X key or a
// second browser engine is needed.
// Usage: node web_test.mjs SCENARIO | list (the scenarios that are tests), with SCENARIO one of
//   page      title, cursor, first frame and marker size, D and the keypad with and without Num Lock,
//             Escape, then Restart moves again
//   lost      a world with a stronger enemy next to the start (found with the web's world printer) ends by itself
//   settings  the default settings, the loader's clamping of the form's values, restart, reload, defaults;
//             the README's screenshot
//   focus     held keys are let go when the page or the canvas loses focus
//   pixels    the GL layer against the native renderer on the same world states; one draw call a frame
//   command   scripts/web.sh, in a build folder of its own, serves the page and says where
//   gamepad   pads from navigator.getGamepads (replaced by the test): d-pad, stick past half its travel, a
//             diagonal, a key and two pads held apart, a pad without the standard mapping, unplugging,
//             a ninth pad once a slot frees, the focus, Back leaving full screen and ending the game
//   touch     a phone (390x844 at ratio 3, touch): finger steering, lift, cancel, two fingers, a key held
//             through a finger's lift, the panel; pinch and double tap; the README's phone screenshot
//   deadzone  a finger just inside the dead zone stays, just outside walks, at viewing distances 3 and 20
//   shape     the phone turned after the start (square cells, black bars); pixel ratios 1, 1.5 and 2
//   fullscreen  the Full screen button, a game going on in it, Restart filling it, Escape twice; Escape
//             decided by the browser's state, not time stamps (held, stamped before, after leaving)
//   restart   Restart without a reload makes the first start's world, D moves; at the window's new shape
//   embed     the game in a cross-site frame: keys go to it only after a click or a touch; the button
//   download  the downloadable page from file:// (no manifest, no worker, nothing reported), and both
//             pages free of inline script and style
//   missing   a page without quorvale.wasm or quorvale.js says so
//   app       both pages served: no error on the first visit, the manifest as Chromium reads it, installable,
//             the icons at their sizes, the panel inside a phone's safe area
//   offline   after one visit the game plays with the server gone; program files lost on the way: the line says so
//   served    the server gzips the text files and the wasm for a request that takes it, sends them as
//             they are otherwise; Chromium gets them gzipped, only page.css holds back its first paint,
//             the worker keeps them decoded
//   update    a second release in the same place: within two loads all of it, never a mix; an older page's
//             Restart plays its own release; the old cache goes once no page uses it
//   loading   Restart while quorvale.js, then quorvale.wasm, is held back: one game, with the new settings
//   escape    a headed Chromium under Xvfb: a real Escape leaves full screen, the next ends the game
//   firefox   Firefox ESR headed under Xvfb: the first frame, D moves, Escape ends the game
//   pace      the player walks as far a second on a display without a frame-rate limit as at the
//             normal rate; prints the animation frames and game frames a second of both
//   bench     frame times at 1920x1080 of the limit scene and of all-floor, generated and checkerboard
//             worlds, the floor in blocks and cell by cell, and their ratios (a benchmark: prints, judges nothing)
// The environment (set by tests/web/CMakeLists.txt) names the built page, the probe page, the world
// printer and the native reference. Every step has a deadline; the browser, the servers and the
// temporary folders go on any exit.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gunzipSync, gzipSync, inflateSync } from 'node:zlib';
import { CONTENT_SECURITY_POLICY, serveFolder } from '../../scripts/web_serve.mjs';
import { launch as launchChromium } from './cdp.mjs';
import { cleanups, expect, Failure, runScenario, sleep, temporary } from './runner.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const scenario = process.argv[2];
const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

// `list` runs at configure time, before the reference is built: it needs no facts.
const facts = scenario === 'list' ? { colours: {}, keys: {} }
  : JSON.parse(execFileSync(env('QUORVALE_WEB_REFERENCE'), ['facts'], { encoding: 'utf8' }));
const C = facts.colours;
const K = facts.keys;
const KEY_D = { key: 'd', code: 'KeyD', keyCode: K.KEY_D, text: 'd' };
const KEY_ESCAPE = { key: 'Escape', code: 'Escape', keyCode: K.KEY_ESCAPE };

// --- The browser and the page

async function launch(extra = []) {
  const browser = await launchChromium(process.env.QUORVALE_CHROMIUM || '/usr/bin/chromium', [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', `--user-data-dir=${temporary('quorvale-chromium-')}`, ...extra]);
  cleanups.push(() => browser.close());
  return browser;
}

// The game's pages under the policy they are served with; the probe page (a test's own, with inline
// script) without it.
async function serve(folder, { policy = true } = {}) {
  const server = await serveFolder(folder, 0, { policy });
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

// Another tab takes the window's focus until the page has seen it go; then the game's canvas has it again.
async function focusElsewhereAndBack(browser, page) {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.evaluate(() => new Promise((resolve) => {
    if (!document.hasFocus()) resolve(); else window.addEventListener('blur', resolve, { once: true });
  }));
  await page.bringToFront();
  await page.focus('#canvas');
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

// Waits for the games-th game of the page to start, and for its first frame to be drawn (lit at the
// centre, unless the settings make a black frame).
async function waitForGame(page, games = 1, lit = true) {
  await waitFor(page, 'the game to start', (n) => {
    const game = document.getElementById('game');
    return game.dataset.state === 'playing' && Number(game.dataset.games) >= n;
  }, games);
  if (!lit) return;
  await waitFor(page, 'the first frame', () => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const pixel = new Uint8Array(4);
    gl.readPixels(canvas.width >> 1, canvas.height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return pixel[0] + pixel[1] + pixel[2] > 0;
  });
}

// Resolves once the game has run count more game frames (the page's data-frames) and the last of them
// is on the canvas. The game keeps its own pace, so on a fast display many animation frames run none
// and a check that the world stays still over them would pass for nothing. While no game is playing
// (ended, loading) none will come, and count animation frames are waited for instead, as on a page
// that counts none (an older build, measured by the pace benchmark), which ran one per animation frame.
function frames(page, count = 3) {
  return page.evaluate((n) => new Promise((resolve) => {
    const game = document.getElementById('game');
    const ran = () => Number(game.dataset.frames || 0);
    const first = ran();
    let animationFrames = 0;
    const step = () => {
      ++animationFrames;
      const counted = game.dataset.state === 'playing' && game.dataset.frames !== undefined;
      const done = counted ? ran() - first >= n : animationFrames >= n;
      if (done) resolve(true);
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), count);
}

const gamesStarted = (page) => page.evaluate(() => Number(document.getElementById('game').dataset.games || 0));

// Restart from the panel: a new program instance in the same page, no reload.
async function restartGame(page, lit = true) {
  const before = await gamesStarted(page);
  await page.click('#restart');
  await waitForGame(page, before + 1, lit);
  await frames(page);
}

// Where the world is, in the canvas's drawing pixels: x, the grid's left edge on the given row (the
// first pixel that is not black); y, its bottom edge on the given column (the last one from the top).
async function worldAt(page, probe) {
  return page.evaluate(({ row, column }) => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl');
    const across = new Uint8Array(canvas.width * 4);
    gl.readPixels(0, canvas.height - 1 - row, canvas.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, across);
    const down = new Uint8Array(canvas.height * 4);
    gl.readPixels(column, 0, 1, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, down);
    const lit = (data, i) => data[i * 4] + data[i * 4 + 1] + data[i * 4 + 2] > 0;
    let x = 0;
    while (x < canvas.width && !lit(across, x)) x++;
    let y = 0; // counted from the bottom in the read-back
    while (y < canvas.height && !lit(down, y)) y++;
    return { x, y: canvas.height - 1 - y };
  }, probe);
}

// How far the player has moved between two places of the world, in pixels: right and up are positive
// (the world moves the other way).
const shiftBetween = (from, to) => ({ right: from.x - to.x, up: to.y - from.y });

// Probe lines inside the start cell, clear of the marker, on a canvas of drawing height h at zoom.
function startProbe(width, height, zoom = 3) {
  const offset = Math.round(0.075 * pixelsPerUnit(height, zoom));
  return { row: (height >> 1) - offset, column: (width >> 1) + offset };
}

// Waits until the player has moved as moved(shift) wants, from the place from.
async function waitForMove(page, probe, from, what, moved) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const shift = shiftBetween(from, await worldAt(page, probe));
    if (moved(shift)) return shift;
    expect(Date.now() < deadline, `${what}: the player did not move so (moved ${JSON.stringify(shift)})`);
    await frames(page, 2);
  }
}

// The world stays where it is over many frames.
async function expectStill(page, probe, what, count = 20) {
  await frames(page);
  const from = await worldAt(page, probe);
  await frames(page, count);
  const shift = shiftBetween(from, await worldAt(page, probe));
  expect(shift.right === 0 && shift.up === 0, `${what}: the world moved ${JSON.stringify(shift)}`);
  return from;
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

// Runs the web's world printer on each setup in turn and returns the first whose world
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
// The grid heights from LOW to HIGH, FIRST before the others: each candidate costs a run of the world
// printer, so the height known to fit is tried first, and the rest stay for a changed generator.
const heightsFirst = (first, low, high) =>
  [first, ...Array.from({ length: high - low + 1 }, (_, i) => low + i).filter((y) => y !== first)];

// A world whose bottom row is open for six cells from the start, with one food and one enemy kept
// away from them. The grid's height decides which random values fall on the bottom row.
function openStartWorld() {
  const candidates = heightsFirst(25, 2, 60).map((y) => [16, y, 3, 2, 10]);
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

  const probe = startProbe(W, H);
  const edgeRow = probe.row;
  // A key held until the player has walked, then let go: the world stands still again.
  const holdMoves = async (press, release, what) => {
    const from = await worldAt(page, probe);
    await press();
    await waitForMove(page, probe, from, what, (shift) => shift.right > 5 && shift.up === 0);
    await release();
    await expectStill(page, probe, `${what}, then let go`);
  };
  // A key held for many frames that must not move the player.
  const holdStill = async (press, release, what) => {
    const from = await worldAt(page, probe);
    await press();
    await frames(page, 20);
    await release();
    await frames(page);
    const shift = shiftBetween(from, await worldAt(page, probe));
    expect(shift.right === 0 && shift.up === 0, `${what}: the world moved ${JSON.stringify(shift)}`);
  };
  await holdMoves(() => page.keyboard.down(KEY_D), () => page.keyboard.up(KEY_D), 'holding D');

  // The keypad as Chromium reports it: with Num Lock off keypad 6 is the right arrow, with it on it
  // is the keypad code.
  const keypad6 = (code, key, type) => page.send('Input.dispatchKeyEvent', {
    type, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code, code: 'Numpad6', key, location: 3,
    ...(type === 'keyDown' && key === '6' ? { text: '6' } : {}),
  });
  await holdStill(() => keypad6(K.KEY_RIGHT, 'ArrowRight', 'rawKeyDown'),
    () => keypad6(K.KEY_RIGHT, 'ArrowRight', 'keyUp'), 'keypad 6 with Num Lock off');
  await holdMoves(() => keypad6(K.KEY_NUMPAD6, '6', 'keyDown'), () => keypad6(K.KEY_NUMPAD6, '6', 'keyUp'),
    'keypad 6 with Num Lock on');

  // Escape ends the game: the page says so and the last frame stays, keys or not.
  await page.keyboard.press(KEY_ESCAPE);
  await waitFor(page, 'the game-over line', () => document.getElementById('game').dataset.state === 'ended');
  const lastFrame = await canvasRow(page, edgeRow);
  await holdStill(() => page.keyboard.down(KEY_D), () => page.keyboard.up(KEY_D), 'D after the game ended');
  expect(JSON.stringify(await canvasRow(page, edgeRow)) === JSON.stringify(lastFrame), 'the last frame changed');
  expectColour(await canvasPixel(page, cx, cy), C.PLAYER_GREY, 'the player in the last frame');
  const line = await statusLine(page);
  expect(!line.includes('\n') && /Restart|reload/.test(line), `the game-over line says "${line}"`);
  // The positive control: a restarted game moves again.
  await restartGame(page);
  await holdMoves(() => page.keyboard.down(KEY_D), () => page.keyboard.up(KEY_D), 'D after Restart');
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
  await frames(page, 20);
  expect(!/ended/.test(await statusLine(page)), 'the game ended before the player moved');
  await page.keyboard.down(KEY_D);
  await waitFor(page, 'the lost game to end', () => /ended/.test(document.getElementById('status').textContent));
  await page.keyboard.up(KEY_D);
  // The losing frame stays: the player has walked onto the enemy's cell, and the creature it met is
  // out of play and no longer drawn; it was the only enemy, so the board shows the cleared colours.
  await frames(page);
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
  // The start cell is floor: the game's sequence draws it first, and its first number (41) makes
  // floor, as on the desktop.
  expectColour(await canvasPixel(page, (W >> 1) + Math.round(0.075 * pixelsPerUnit(H, 3)), H >> 1), C.FLOOR_GREY,
    'the default world\'s start cell');
  await frames(page);
  await page.screenshot({ path: path.resolve('web-screenshot.png') });

  // What is typed goes to setup.txt as it stands and stays in the form; the loader clamps it, and the
  // page reports what it used (data-settings).
  const cases = [
    { typed: ['999', '3', '2', '77', '-5'], used: '250 3 2 50 -5', zoom: 2 },
    { typed: ['-3', '12', '0', '-2', '0'], used: '0 12 0 0 0', zoom: 0 },
    { typed: ['4', '-1', '150', '5', '10'], used: '4 0 150 0 10', zoom: 150 },
  ];
  for (const { typed, used, zoom } of cases) {
    for (const [i, name] of ['X_SIZE', 'Y_SIZE', 'ZOOM', 'NUMBER_ENTITIES', 'PCSpeed'].entries()) {
      await page.click(`#${name}`, { clickCount: 3 });
      await page.keyboard.type(typed[i]);
    }
    await restartGame(page, zoom >= 1 && zoom <= 100);
    const shown = await formValues(page);
    const inUse = await page.evaluate(() => document.getElementById('game').dataset.settings);
    expect(shown === typed.join(' ') && inUse === used,
      `typed ${typed.join(' ')}: the form shows ${shown}, the game plays ${inUse}, not ${used}`);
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
    await waitForGame(page, 1, zoom >= 1 && zoom <= 100);
    expect((await formValues(page)) === typed.join(' '), `after a reload the form shows ${await formValues(page)}, not ${typed.join(' ')}`);
  }

  const before = await gamesStarted(page);
  await page.click('#defaults');
  await waitForGame(page, before + 1);
  expect((await formValues(page)) === defaults, `after Default settings the form shows ${await formValues(page)}`);
}

async function scenarioFocus() {
  const W = 800;
  const H = 500;
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  await openGame(page, url, openStartWorld());
  const probe = startProbe(W, H);
  // Holds D until the player walks (the key reaches the game).
  const walks = async (what) => {
    const from = await worldAt(page, probe);
    await page.keyboard.down(KEY_D);
    await waitForMove(page, probe, from, what, (shift) => shift.right > 5);
  };

  // D held, then the focus goes to the settings form: the key-up goes there, not to the game.
  await walks('holding D');
  await page.focus('#X_SIZE');
  await expectStill(page, probe, 'after the canvas lost the focus');
  await page.keyboard.up(KEY_D);
  // The positive control: back on the canvas, D walks again.
  await page.focus('#canvas');
  await walks('holding D again');

  // D held, then another tab takes the window's focus; back on the game, the key is let go.
  await focusElsewhereAndBack(browser, page);
  await expectStill(page, probe, 'after the page lost the focus');
  await page.keyboard.up(KEY_D);
  await walks('holding D after the page came back');
  await page.keyboard.up(KEY_D);
}

// Opens the probe page on a canvas of width x height with the engine started on it.
async function openProbe(browser, width, height) {
  const url = await serve(env('QUORVALE_WEB_PROBE'), { policy: false });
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
  // A build of its own from scratch, never the page the other scenarios serve, from a copy of the
  // sources in a folder whose name holds a space and letters outside ASCII: the paths the build hands
  // to emcc (the JavaScript library, the embedded settings) must stay whole.
  const build = path.join(temporary('quorvale-web-command-'), 'Мои игры');
  const checkout = path.join(build, 'quorvale');
  const skipped = new Set(['.git', 'build', 'dist'].map((name) => path.join(source, name)));
  cpSync(source, checkout, { recursive: true, filter: (from) => !skipped.has(from) });
  const folders = { QUORVALE_WEB_BUILD_DIR: path.join(build, 'cmake'), QUORVALE_WEB_PAGE_DIR: path.join(build, 'page') };
  const child = spawn('bash', [path.join(checkout, 'scripts/web.sh')], {
    env: { ...process.env, ...folders, QUORVALE_WEB_PORT: String(port) }, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
  });
  cleanups.push(() => { try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ } });
  let output = '';
  child.stdout.on('data', (data) => { output += data; });
  child.stderr.on('data', (data) => { output += data; });
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 800000;
  while (!output.includes(`open ${url}`)) {
    expect(child.exitCode === null, `web.sh stopped (${child.exitCode}): ${output}`);
    expect(Date.now() < deadline, `web.sh never said where to open the page: ${output}`);
    await sleep(100);
  }
  const page = await fetch(url);
  expect(page.ok && (await page.text()).includes(`<title>${facts.title}</title>`), 'the served page has no title');
  expect(page.headers.get('content-security-policy') === CONTENT_SECURITY_POLICY,
    `the page is served with the policy "${page.headers.get('content-security-policy')}"`);
  const wasm = await fetch(`${url}quorvale.wasm`);
  expect(wasm.ok && wasm.headers.get('content-type') === 'application/wasm', `quorvale.wasm is served as ${wasm.headers.get('content-type')}`);
  expect((await fetch(`${url}..%2f..%2fCMakeLists.txt`)).status === 404, 'the server serves files outside the page');
  // The game starts from it.
  const browser = await launch();
  const tab = await newPage(browser, 400, 250);
  await openGame(tab, url);
  await browser.close();

  const built = spawn('bash', [path.join(checkout, 'scripts/web.sh'), '--build'], {
    env: { ...process.env, ...folders }, stdio: ['ignore', 'pipe', 'pipe'],
  });
  let buildOutput = '';
  built.stdout.on('data', (data) => { buildOutput += data; });
  built.stderr.on('data', (data) => { buildOutput += data; });
  const code = await new Promise((resolve) => built.on('exit', resolve));
  expect(code === 0 && !buildOutput.includes('open http'), `web.sh --build: exit ${code}, ${buildOutput}`);
}

// --- Screenshots

// The pixels of a PNG as Chromium writes its screenshots (8 bits a channel, RGB or RGBA, not
// interlaced): { width, height, at(x, y) -> [r, g, b] }.
function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      expect(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, 'an unexpected screenshot format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + i] = value & 0xff;
    }
  }
  return {
    width, height,
    at: (x, y) => [0, 1, 2].map((c) => pixels[y * stride + x * channels + c]),
  };
}

async function screenshot(page) {
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  return decodePng(Buffer.from(data, 'base64'));
}

const lit = (pixel) => pixel[0] + pixel[1] + pixel[2] > 0;

// The player's marker and the start cell on the picture, in pixels of at: the marker found around (x,
// y) near the centre, the cell from the marker's centre to the grid's left and bottom edges (the grid
// starts there, black beyond).
function startCellOnScreen(at, x, y, colour) {
  const isMarker = (px, py) => isColour(at(px, py), colour);
  let left = x;
  let right = x;
  let top = y;
  let bottom = y;
  while (isMarker(left - 1, y)) left--;
  while (isMarker(right + 1, y)) right++;
  while (isMarker(x, top - 1)) top--;
  while (isMarker(x, bottom + 1)) bottom++;
  const marker = { width: right - left + 1, height: bottom - top + 1 };
  const centreX = (left + right + 1) / 2;
  const centreY = (top + bottom + 1) / 2;
  const row = top - Math.round(marker.height / 2);
  const column = right + Math.round(marker.width / 2);
  let gridLeft = left;
  while (gridLeft > 0 && lit(at(gridLeft - 1, row))) gridLeft--;
  let gridBottom = bottom;
  while (lit(at(column, gridBottom + 1))) gridBottom++;
  return { marker, width: 2 * (centreX - gridLeft), height: 2 * (gridBottom + 1 - centreY) };
}

// --- Phones and window shapes

const canvasBox = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  const game = document.getElementById('game');
  return {
    left: box.left, top: box.top, width: box.width, height: box.height,
    drawingWidth: canvas.width, drawingHeight: canvas.height,
    containerWidth: game.clientWidth, containerHeight: game.clientHeight,
  };
});

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true, touch: true };

async function phonePage(browser, url, setup, metrics = PHONE) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport(metrics);
  await openGame(page, url, setup);
  return page;
}

// A world whose start is open to the right along the bottom row and up the first three columns, for
// walking right, up and diagonally, with its creatures kept away.
function roomyStartWorld(zoom = 3, speed = 10) {
  const candidates = heightsFirst(61, 2, 250).map((y) => [16, y, zoom, 2, speed]);
  return findWorld(setupsOf(candidates), (world) =>
    [0, 1, 2, 3, 4, 5].every((x) => world.floor(x, 0)) &&
    [1, 2].every((y) => [0, 1, 2].every((x) => world.floor(x, y))) &&
    world.creatures.every((c) => c.x > 7 || c.y > 3) && world.creatures.some((c) => c.strength > 4));
}

const viewportZoom = (page) => page.evaluate(() => ({
  scale: window.visualViewport ? window.visualViewport.scale : 1, x: window.scrollX, y: window.scrollY,
}));

async function scenarioTouch() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  // A slower walk: the row to the right lasts about 4.5 s, room enough for two steps on a busy machine.
  const page = await phonePage(browser, url, roomyStartWorld(3, 4));
  const box = await canvasBox(page);
  expect(box.drawingWidth === 1170 && box.drawingHeight === 2532,
    `the phone's canvas draws at ${box.drawingWidth}x${box.drawingHeight}, not 1170x2532`);
  await page.screenshot({ path: path.resolve('web-phone-screenshot.png') });
  const line = await statusLine(page);
  expect(/finger/.test(line) && !/W A S D/.test(line), `on a touch screen the status line says "${line}"`);

  const probe = startProbe(box.drawingWidth, box.drawingHeight);
  const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  const deadZone = Math.max(0.1 * pixelsPerUnit(box.height, 3), 12);
  const finger = (dx, dy, id = 1) => ({ x: centre.x + dx, y: centre.y + dy, id });
  const far = 3 * deadZone;

  // Held, the finger walks the player towards it; lifted, the player stops; put down again, it walks.
  const fingerWalks = async (what, points, moved) => {
    const from = await worldAt(page, probe);
    await page.touch('touchStart', points);
    return waitForMove(page, probe, from, what, moved);
  };
  const right = (shift) => shift.right > 5 && shift.up === 0;
  // Back to about where the game started, left and then down, so that each walk to the right has the
  // whole bottom row before it.
  const start = await worldAt(page, probe);
  const backHome = async () => {
    await page.touch('touchStart', [finger(-far, 0)]);
    await waitForMove(page, probe, start, 'a finger to the left', (s) => s.right < 20);
    await page.touch('touchMove', [finger(0, far)]);
    await waitForMove(page, probe, start, 'a finger below', (s) => s.up < 20);
    await page.touch('touchEnd', []);
    await expectStill(page, probe, 'the finger lifted at the start');
  };
  await fingerWalks('a finger up and to the right', [finger(far, -far)], (s) => s.right > 5 && s.up > 5);
  await page.touch('touchEnd', []);
  await expectStill(page, probe, 'the diagonal finger lifted');
  await backHome();
  await fingerWalks('a finger to the right', [finger(far, 0)], right);
  await page.touch('touchMove', [finger(far, far * 0.2)]); // still right, within the dead zone vertically
  await waitForMove(page, probe, await worldAt(page, probe), 'the finger moved a little', right);
  await page.touch('touchEnd', []);
  await expectStill(page, probe, 'the finger lifted');
  // The game keeps its pace while a busy machine slows the read-backs, so each walk may go far.
  await backHome();
  await fingerWalks('a finger put down again', [finger(far, 0)], right);
  await page.touch('touchCancel', []);
  await expectStill(page, probe, 'the touch cancelled');
  await backHome();

  // The last finger down steers; when it lifts, the one still down steers again.
  await fingerWalks('one finger to the right', [finger(far, 0, 1)], right);
  await fingerWalks('a second finger to the left', [finger(far, 0, 1), finger(-far, 0, 2)],
    (s) => s.right < -5 && s.up === 0);
  await page.touch('touchEnd', [finger(-far, 0, 2)]); // the second finger lifts
  await waitForMove(page, probe, await worldAt(page, probe), 'the first finger again', right);
  await page.touch('touchEnd', []);
  await expectStill(page, probe, 'both fingers lifted');
  await backHome();

  // A key held on the keyboard stays held when a finger that pressed the same key lifts.
  await page.keyboard.down(KEY_D);
  await fingerWalks('D and a finger to the right', [finger(far, 0)], right);
  await page.touch('touchEnd', []);
  await waitForMove(page, probe, await worldAt(page, probe), 'D still held after the finger lifted', right);
  await page.keyboard.up(KEY_D);
  await expectStill(page, probe, 'D let go');

  // A finger on the panel does not steer.
  const statusBox = await page.evaluate(() => {
    const b = document.getElementById('status').getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
  await page.touch('touchStart', [{ ...statusBox, id: 1 }]);
  await expectStill(page, probe, 'a finger on the panel');
  await page.touch('touchEnd', []);

  // The small screen's panel: folded at the start, with targets for a finger, scrolling within itself.
  const panel = await page.evaluate(() => {
    const fold = document.getElementById('fold');
    const folded = !fold.open;
    fold.open = true;
    const heights = [...document.querySelectorAll('#panel summary, #panel input, #panel button')]
      .filter((e) => !e.hidden).map((e) => e.getBoundingClientRect().height);
    return { folded, smallest: Math.min(...heights) };
  });
  expect(panel.folded, 'the panel is open at the start on a phone');
  expect(panel.smallest >= 44, `the smallest target on the panel is ${panel.smallest} CSS px high`);
  await page.setViewport({ ...PHONE, width: 844, height: 390 });
  const scrolls = await page.evaluate(() => {
    const p = document.getElementById('panel');
    const b = p.getBoundingClientRect();
    return { inside: b.bottom <= window.innerHeight, scrolls: p.scrollHeight > p.clientHeight, style: getComputedStyle(p).overflowY };
  });
  expect(scrolls.inside && scrolls.scrolls && scrolls.style === 'auto',
    `the open panel on a turned phone: ${JSON.stringify(scrolls)}`);
  await page.evaluate(() => { document.getElementById('fold').open = false; });
  await page.setViewport(PHONE);
  await frames(page);

  // A pinch and a double tap on the picture leave the page's zoom and scroll as they were; a pinch on
  // the panel zooms it.
  const pinch = async (x, y, from, to) => {
    await page.touch('touchStart', [{ x: x - from, y, id: 1 }, { x: x + from, y, id: 2 }]);
    for (let step = 1; step <= 10; step++) {
      const d = from + ((to - from) * step) / 10;
      await page.touch('touchMove', [{ x: x - d, y: y - d / 2, id: 1 }, { x: x + d, y: y + d / 2, id: 2 }]);
    }
    await page.touch('touchEnd', []);
    await frames(page, 5);
  };
  await pinch(centre.x, centre.y + 100, 20, 150);
  let zoom = await viewportZoom(page);
  expect(zoom.scale === 1 && zoom.x === 0 && zoom.y === 0, `a pinch on the picture zoomed the page: ${JSON.stringify(zoom)}`);
  for (let tap = 0; tap < 2; tap++) {
    await page.touch('touchStart', [finger(0, 0)]);
    await page.touch('touchEnd', []);
  }
  await frames(page, 10);
  zoom = await viewportZoom(page);
  expect(zoom.scale === 1 && zoom.x === 0 && zoom.y === 0, `a double tap on the picture zoomed the page: ${JSON.stringify(zoom)}`);
  await pinch(statusBox.x, statusBox.y, 10, 120);
  zoom = await viewportZoom(page);
  expect(zoom.scale > 1.2, `a pinch on the panel did not zoom the page (scale ${zoom.scale})`);
}

// Gamepads the page finds through navigator.getGamepads, set by the test as a pad's driver would: a
// pad is { mapping, buttons: [{ pressed }], axes }, plugged into an index, of four as Chromium lists
// them, or beyond as other browsers may. Browsers build no GamepadEvent around such an object, so the
// page must find them by polling.
const TEST_PADS = `(() => {
  const pads = [null, null, null, null];
  window.testPads = {
    plug(index, mapping) {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      pads[index] = { id: 'Test pad ' + index, index, connected: true, mapping, timestamp: 0, axes: [0, 0, 0, 0], buttons };
    },
    unplug(index) {
      pads[index].connected = false;
      pads[index] = null;
    },
    set(index, pressed, axes) {
      pads[index].buttons.forEach((button, b) => { button.pressed = pressed.includes(b); button.value = button.pressed ? 1 : 0; });
      axes.forEach((value, a) => { pads[index].axes[a] = value; });
      pads[index].timestamp++;
    },
  };
  Object.defineProperty(navigator, 'getGamepads', { value: () => pads.slice(), configurable: true });
})();`;
// The standard mapping's buttons the game reads, and two it does not.
const PAD = { BACK: 8, UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15, A: 0, START: 9 };

async function scenarioGamepad() {
  const W = 800;
  const H = 500;
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: TEST_PADS });
  await openGame(page, url, roomyStartWorld());
  const probe = startProbe(W, H);
  const state = () => page.evaluate(() => document.getElementById('game').dataset.state);
  const plug = (index, mapping) => page.evaluate((i, m) => window.testPads.plug(i, m), index, mapping);
  const unplug = (index) => page.evaluate((i) => window.testPads.unplug(i), index);
  // The page reads the pads once an animation frame: a change is in place once two have passed, so
  // that a release and a new press are never seen as one hold (a page in the background, which gets
  // no animation frames, waits half a second instead).
  const set = (index, pressed = [], axes = [0, 0]) =>
    page.evaluate((i, p, a) => {
      window.testPads.set(i, p, a);
      return new Promise((resolve) => {
        setTimeout(resolve, 500);
        requestAnimationFrame(() => requestAnimationFrame(resolve));
      });
    }, index, pressed, axes);
  const padWalks = async (what, index, pressed, axes, moved) => {
    const from = await worldAt(page, probe);
    await set(index, pressed, axes);
    return waitForMove(page, probe, from, what, moved);
  };
  const right = (shift) => shift.right > 5 && shift.up === 0;
  // Back to about where the game started, with the pad's d-pad left, then down, so that the walks to
  // the right stay on the screen's grid (a diagonal move into the grid's edge is refused whole).
  const start = await worldAt(page, probe);
  const backHome = async () => {
    await set(0, [PAD.LEFT]);
    await waitForMove(page, probe, start, 'the d-pad left', (s) => s.right < 20);
    await set(0, [PAD.DOWN]);
    await waitForMove(page, probe, start, 'the d-pad down', (s) => s.up < 20);
    await set(0);
    await expectStill(page, probe, 'the d-pad let go at the start');
  };

  expect(!/gamepad/.test(await statusLine(page)), `before any pad the status line says "${await statusLine(page)}"`);
  await plug(0, 'standard');
  await waitFor(page, 'the status line to tell of the pad', () => /gamepad/.test(document.getElementById('status').textContent));

  // The d-pad: held, the player walks; let go, it stops; held again, it walks.
  await padWalks('the d-pad right', 0, [PAD.RIGHT], [0, 0], right);
  await set(0);
  await expectStill(page, probe, 'the d-pad let go');
  await padWalks('the d-pad right again', 0, [PAD.RIGHT], [0, 0], right);
  // The left stick a little way from the centre stays; past half its travel it walks.
  await set(0, [], [0.3, -0.4]);
  await expectStill(page, probe, 'the stick a little to the right and up');
  await padWalks('the stick far to the right', 0, [], [0.8, 0.3], right);
  await set(0);
  await expectStill(page, probe, 'the stick back at the centre');
  // A diagonal, d-pad and stick together; other buttons do nothing.
  await padWalks('the d-pad up and the stick right', 0, [PAD.UP, PAD.A, PAD.START], [1, 0],
    (s) => s.right > 5 && s.up > 5);
  await set(0, [PAD.A, PAD.START]);
  await expectStill(page, probe, 'buttons other than the d-pad and Back');
  await backHome();

  // The keyboard's D stays held when the pad lets go of right, and the pad's right when D is let go.
  await page.keyboard.down(KEY_D);
  await padWalks('D and the d-pad right', 0, [PAD.RIGHT], [0, 0], right);
  await set(0);
  await waitForMove(page, probe, await worldAt(page, probe), 'D still held after the pad let go', right);
  await set(0, [PAD.RIGHT]);
  await page.keyboard.up(KEY_D);
  await waitForMove(page, probe, await worldAt(page, probe), 'the pad still holding right after D', right);
  await set(0);
  await expectStill(page, probe, 'the pad and D let go');

  // A second pad without the standard mapping: its buttons mean nothing, its first two axes steer.
  // Each pad's holds are its own.
  await plug(1, '');
  await set(1, [PAD.RIGHT, PAD.UP, PAD.BACK], [0, 0]);
  await expectStill(page, probe, 'the buttons of a pad without the standard mapping');
  expect((await state()) === 'playing', 'Back on a pad without the standard mapping ended the game');
  await padWalks('the second pad\'s first axis', 1, [], [1, 0], right);
  await set(0, [PAD.RIGHT]);
  await set(1);
  await waitForMove(page, probe, await worldAt(page, probe), 'the first pad after the second let go', right);
  await set(0);
  await expectStill(page, probe, 'both pads let go');
  // Unplugged while it holds right, a pad lets go.
  await padWalks('the second pad to the right', 1, [], [0.9, 0], right);
  await unplug(1);
  await expectStill(page, probe, 'the pad unplugged while it held right');
  await backHome();

  // Nine pads: the ninth steers nothing while the other eight take every slot the program has, and
  // steers once one of them is unplugged.
  for (let index = 1; index <= 8; index++) await plug(index, 'standard');
  await set(8, [PAD.RIGHT]);
  await expectStill(page, probe, 'a ninth pad with every slot taken');
  const beforeUnplug = await worldAt(page, probe);
  await unplug(1);
  await waitForMove(page, probe, beforeUnplug, 'the ninth pad once the second was unplugged', right);
  await set(8);
  await expectStill(page, probe, 'the ninth pad let go');
  for (let index = 2; index <= 8; index++) await unplug(index);
  await backHome();

  // Another tab takes the window's focus while the pad holds right: back on the game, the player
  // stays until the pad lets go and presses again.
  await padWalks('the d-pad right before the focus goes', 0, [PAD.RIGHT], [0, 0], right);
  await focusElsewhereAndBack(browser, page);
  await expectStill(page, probe, 'the d-pad held through the focus loss');
  await set(0);
  await padWalks('the d-pad pressed again after the focus came back', 0, [PAD.RIGHT], [0, 0], right);
  await set(0);
  await expectStill(page, probe, 'the d-pad let go after the focus came back');

  // Back: in full screen the first leaves it, as Escape does; the next ends the game.
  expect((await state()) === 'playing', 'the game ended before Back');
  await page.click('#fullscreen');
  await waitFor(page, 'full screen', () => document.fullscreenElement === document.getElementById('game'));
  await set(0, [PAD.BACK]);
  await waitFor(page, 'Back to leave full screen', () => document.fullscreenElement === null);
  await frames(page, 5);
  expect((await state()) === 'playing', 'the Back that left full screen ended the game');
  await set(0);
  await frames(page);
  await set(0, [PAD.BACK]);
  await waitFor(page, 'Back to end the game', () => document.getElementById('game').dataset.state === 'ended');
}

// The dead zone around the centre: the larger of half a cell on screen and 12 CSS px.
async function scenarioDeadZone() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  // At viewing distance 3 half a cell is about 34 CSS px on the phone; at 20 it is about 5.
  for (const zoom of [3, 20]) {
    const page = await phonePage(browser, url, roomyStartWorld(zoom));
    const box = await canvasBox(page);
    const probe = startProbe(box.drawingWidth, box.drawingHeight, zoom);
    const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    const deadZone = Math.max(0.1 * pixelsPerUnit(box.height, zoom), 12);
    for (const [dx, dy] of [[deadZone - 4, 0], [0, -(deadZone - 4)], [deadZone - 4, -(deadZone - 4)]]) {
      await page.touch('touchStart', [{ x: centre.x + dx, y: centre.y + dy, id: 1 }]);
      await expectStill(page, probe, `at viewing distance ${zoom}, a finger ${dx.toFixed(1)}, ${dy.toFixed(1)} CSS px from the centre`);
      await page.touch('touchEnd', []);
    }
    const from = await worldAt(page, probe);
    await page.touch('touchStart', [{ x: centre.x + deadZone + 4, y: centre.y, id: 1 }]);
    await waitForMove(page, probe, from, `at viewing distance ${zoom}, a finger just outside the dead zone`,
      (s) => s.right > 2 && s.up === 0);
    await page.touch('touchEnd', []);
    console.log(`viewing distance ${zoom}: dead zone ${deadZone.toFixed(1)} CSS px`);
  }
}

async function scenarioShape() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  // The phone turned after the start: the picture keeps its proportions, with black bars beside it.
  const page = await phonePage(browser, url, roomyStartWorld());
  await page.setViewport({ ...PHONE, width: 844, height: 390 });
  await waitFor(page, 'the picture to follow the turn', () => document.getElementById('canvas').getBoundingClientRect().height <= 390.5);
  await frames(page);
  const box = await canvasBox(page);
  const shot = await screenshot(page);
  const scale = shot.width / 844;
  const cx = Math.round((box.left + box.width / 2) * scale);
  const cy = Math.round((box.top + box.height / 2) * scale);
  const cell = startCellOnScreen(shot.at, cx, cy, C.PLAYER_GREY);
  const wanted = 0.2 * pixelsPerUnit(box.height * scale, 3);
  console.log(`turned phone: the picture ${box.width}x${box.height} CSS px at ${box.left}, the start cell ${cell.width}x${cell.height} screenshot pixels`);
  // The marker on the canvas itself (the layout may drop a column of the screenshot's inside it).
  const [markerW, markerH] = await markerSize(page, box.drawingWidth, box.drawingHeight, C.PLAYER_GREY);
  expect(Math.abs(markerW - markerH) <= 1, `on the turned phone the marker is ${markerW}x${markerH} canvas pixels`);
  expect(Math.abs(cell.width - cell.height) <= 1 && Math.abs(cell.width - wanted) <= 2,
    `on the turned phone the start cell is ${cell.width}x${cell.height} screenshot pixels, not ${wanted.toFixed(1)} square`);
  const barRow = Math.round(shot.height * 0.8);
  const barLeft = Math.floor(box.left * scale) - 1;
  const barRight = Math.ceil((box.left + box.width) * scale) + 1;
  expect(barLeft > 100 && barRight < shot.width - 100, `the picture spans ${barLeft} to ${barRight} of ${shot.width}`);
  for (let x = 0; x < shot.width; x++) {
    if (x > barLeft && x < barRight) continue;
    expect(!lit(shot.at(x, barRow)), `the bar at (${x}, ${barRow}) is ${shot.at(x, barRow)}, not black`);
  }
  // The game goes on in its box, drawn at the device's pixel size.
  expect(box.drawingHeight === 1170 && Math.abs(box.drawingWidth - box.width * 3) <= 1,
    `the turned canvas draws at ${box.drawingWidth}x${box.drawingHeight} for ${box.width}x${box.height} CSS px`);
  const probe = startProbe(box.drawingWidth, box.drawingHeight);
  const from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, 'D on the turned phone', (s) => s.right > 5);
  await page.keyboard.up(KEY_D);

  // Pixel ratios: the drawing size is the CSS size times the ratio, and the marker follows the projection.
  for (const ratio of [1, 1.5, 2]) {
    const desk = await browser.newPage();
    await desk.setViewport({ width: 800, height: 500, deviceScaleFactor: ratio });
    await openGame(desk, url, openStartWorld());
    const b = await canvasBox(desk);
    expect(b.drawingWidth === Math.round(800 * ratio) && b.drawingHeight === Math.round(500 * ratio),
      `at pixel ratio ${ratio} the canvas draws at ${b.drawingWidth}x${b.drawingHeight}`);
    const [markerW, markerH] = await markerSize(desk, b.drawingWidth, b.drawingHeight, C.PLAYER_GREY);
    const marker = 0.1 * pixelsPerUnit(b.drawingHeight, 3);
    expect(Math.abs(markerW - marker) <= 1 && Math.abs(markerH - marker) <= 1,
      `at pixel ratio ${ratio} the marker is ${markerW}x${markerH}, not ${marker.toFixed(1)} square`);
  }
}

// A picture that fills its container, with a square marker and start cell.
async function expectFilling(page, what) {
  const box = await canvasBox(page);
  expect(Math.abs(box.width - box.containerWidth) < 0.5 && Math.abs(box.height - box.containerHeight) < 0.5 &&
    box.left === 0 && box.top === 0, `${what}: the picture is ${JSON.stringify(box)}`);
  const [markerW, markerH] = await markerSize(page, box.drawingWidth, box.drawingHeight, C.PLAYER_GREY);
  const marker = 0.1 * pixelsPerUnit(box.drawingHeight, 3);
  expect(Math.abs(markerW - marker) <= 1 && Math.abs(markerH - marker) <= 1,
    `${what}: the marker is ${markerW}x${markerH}, not ${marker.toFixed(1)} square`);
  return box;
}

async function scenarioFullscreen() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, 800, 500);
  await openGame(page, url, openStartWorld());
  await page.click('#fullscreen');
  await waitFor(page, 'full screen', () => document.fullscreenElement === document.getElementById('game'));
  await frames(page);
  // The game under way goes on, letterboxed.
  let box = await canvasBox(page);
  let probe = startProbe(box.drawingWidth, box.drawingHeight);
  let from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, 'D in full screen', (s) => s.right > 5);
  await page.keyboard.up(KEY_D);
  expect(/Escape leaves full screen/.test(await statusLine(page)), `in full screen the status line says "${await statusLine(page)}"`);
  // Restart stays in full screen and fills it.
  await page.evaluate(() => { document.getElementById('X_SIZE').value = '16'; });
  await restartGame(page);
  expect(await page.evaluate(() => document.fullscreenElement === document.getElementById('game')), 'Restart left full screen');
  box = await expectFilling(page, 'after Restart in full screen');
  // Escape (as the DevTools protocol sends it, reaching the page): the first leaves full screen, the
  // game going on; the next ends the game.
  await page.keyboard.press(KEY_ESCAPE);
  await waitFor(page, 'full screen left', () => document.fullscreenElement === null);
  await frames(page);
  expect(await page.evaluate(() => document.getElementById('game').dataset.state === 'playing'), 'the first Escape ended the game');
  box = await canvasBox(page);
  probe = startProbe(box.drawingWidth, box.drawingHeight);
  from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, 'D after leaving full screen', (s) => s.right > 5);
  await page.keyboard.up(KEY_D);
  // Decided by what the browser reports when the key comes, whatever its time stamp: an Escape stamped
  // before the page entered full screen still only leaves it, and its repeats, held on after full
  // screen has ended (a long press, with which Chromium's keyboard lock leaves it), leave the game on.
  const stampedBefore = Date.now() / 1000;
  await page.click('#fullscreen');
  await waitFor(page, 'full screen again', () => document.fullscreenElement === document.getElementById('game'));
  const escape = { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: K.KEY_ESCAPE };
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...escape, timestamp: stampedBefore });
  await waitFor(page, 'the stamped Escape to leave full screen', () => document.fullscreenElement === null);
  await frames(page); // the page has had its fullscreenchange event
  for (let i = 0; i < 3; i++) await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...escape, autoRepeat: true });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...escape });
  await frames(page, 5);
  expect(await page.evaluate(() => document.getElementById('game').dataset.state === 'playing'),
    'an Escape held from full screen ended the game');
  // Full screen left otherwise, once the page has seen it end the next Escape ends the game, even one
  // stamped before that change.
  await page.click('#fullscreen');
  await waitFor(page, 'full screen a third time', () => document.fullscreenElement === document.getElementById('game'));
  const pressed = Date.now() / 1000;
  await page.evaluate(() => document.exitFullscreen());
  await waitFor(page, 'full screen left by the browser', () => document.fullscreenElement === null);
  await frames(page);
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...escape, timestamp: pressed });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...escape });
  await waitFor(page, 'the game to end', () => document.getElementById('game').dataset.state === 'ended');
}

// A hash of the whole frame.
const frameHash = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl');
  const data = new Uint8Array(canvas.width * canvas.height * 4);
  gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, data);
  let hash = 2166136261;
  for (let i = 0; i < data.length; i++) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return `${canvas.width}x${canvas.height}:${hash}`;
});

async function scenarioRestart() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, 800, 500);
  await openGame(page, url, openStartWorld());
  await page.evaluate(() => { window.sameDocument = true; });
  const first = await frameHash(page);
  const probe = startProbe(800, 500);
  const walk = async (what) => {
    const from = await worldAt(page, probe);
    await page.keyboard.down(KEY_D);
    await waitForMove(page, probe, from, what, (s) => s.right > 5);
    await page.keyboard.up(KEY_D);
  };
  await walk('D in the first game');
  // The same settings give the same world as the first start, in the same document, and D moves.
  await restartGame(page);
  expect(await page.evaluate(() => window.sameDocument === true), 'Restart reloaded the page');
  const again = await frameHash(page);
  expect(again === first, `the restarted game's first frame (${again}) is not the first start's (${first})`);
  await walk('D after Restart');
  // Restarted at the page's current shape: it fills the window again.
  await page.setViewport({ width: 600, height: 500, deviceScaleFactor: 1 });
  await waitFor(page, 'the letterbox', () => document.getElementById('canvas').getBoundingClientRect().height < 400);
  await restartGame(page);
  await expectFilling(page, 'after Restart in a narrower window');
}

async function scenarioEmbed() {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const portal = temporary('quorvale-portal-');
  for (const [name, allow] of [['plain.html', ''], ['allowed.html', ' allow="fullscreen"']]) {
    writeFileSync(path.join(portal, name), `<!doctype html><title>A game portal</title>
<p><input id="field"></p><iframe src="${url}" width="640" height="400"${allow}></iframe>\n`);
  }
  const server = await serveFolder(portal, 0, { host: '127.0.0.2', policy: false });
  cleanups.push(() => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }));
  const portalUrl = `http://127.0.0.2:${server.address().port}/`;

  for (const name of ['plain.html', 'allowed.html']) {
    const page = await newPage(browser, 900, 600);
    await page.setViewport({ width: 900, height: 600, deviceScaleFactor: 1, touch: name === 'allowed.html' });
    await page.goto(portalUrl + name);
    const frame = await page.childFrame();
    await waitForGame(frame);
    const hidden = await frame.evaluate(() => document.getElementById('fullscreen').hidden);
    expect(hidden === (name === 'plain.html'), `in ${name} the full-screen button is ${hidden ? 'hidden' : 'shown'}`);
    const frameBox = await page.evaluate(() => {
      const b = document.querySelector('iframe').getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
    });
    const probe = startProbe(640, 400);
    // The focus in the portal's text field: D goes there, not to the game.
    await page.focus('#field');
    await page.keyboard.down(KEY_D);
    await expectStill(frame, probe, `D typed into ${name}'s field`);
    await page.keyboard.up(KEY_D);
    const typed = await page.evaluate(() => document.getElementById('field').value);
    expect(typed === 'd', `the portal's field holds "${typed}"`);
    // A click (or, on the touch screen, a touch) on the game gives it the keyboard.
    if (name === 'plain.html') {
      await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...frameBox });
      await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...frameBox, button: 'left', buttons: 1, clickCount: 1 });
      await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...frameBox, button: 'left', buttons: 0, clickCount: 1 });
    } else {
      await page.touch('touchStart', [{ ...frameBox, id: 1 }]);
      await page.touch('touchEnd', []);
    }
    const from = await worldAt(frame, probe);
    await page.keyboard.down(KEY_D);
    await waitForMove(frame, probe, from, `D after a ${name === 'plain.html' ? 'click' : 'touch'} on the game in ${name}`,
      (s) => s.right > 5);
    await page.keyboard.up(KEY_D);
  }
}

// No inline script or style, which a strict Content-Security-Policy would block.
function expectExternalOnly(file) {
  const html = readFileSync(file, 'utf8');
  const inline = html.match(/<script(?![^>]*\bsrc=)[^>]*>|<style\b|\sstyle=|\son[a-z]+=/i);
  expect(!inline, `${file} has inline script or style: ${inline && inline[0]}`);
}

async function scenarioDownload() {
  const folder = env('QUORVALE_WEB_DOWNLOAD');
  expectExternalOnly(path.join(folder, 'index.html'));
  expectExternalOnly(path.join(env('QUORVALE_WEB_PAGE'), 'index.html'));
  const files = readdirSync(folder).sort().join(' ');
  expect(files === `index.html manifest.webmanifest page.css page.js ${APP_ICONS.join(' ')} quorvale.js service-worker.js`,
    `the download folder holds ${files}`);
  // A copy of the folder, as a player unpacks it, opened from the disk without a server.
  const copy = temporary('quorvale-download-');
  for (const name of readdirSync(folder)) copyFileSync(path.join(folder, name), path.join(copy, name));
  const browser = await launch();
  const page = await newPage(browser, 800, 500);
  const problems = await watchProblems(page);
  await openGame(page, pathToFileURL(path.join(copy, 'index.html')).href, openStartWorld());
  const probe = startProbe(800, 500);
  const from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, 'D on the page from file://', (s) => s.right > 5);
  await page.keyboard.up(KEY_D);
  // No manifest (Chromium refuses it from file:// with an error) and no worker there.
  const app = await page.evaluate(async () => ({
    manifest: document.querySelectorAll('link[rel=manifest]').length,
    controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
    registrations: navigator.serviceWorker ? (await navigator.serviceWorker.getRegistrations().catch(() => [])).length : 0,
  }));
  expect(app.manifest === 0 && !app.controlled && app.registrations === 0,
    `the page from file:// has ${app.manifest} manifest links and ${app.registrations} workers`);
  expect(problems.length === 0, `the page from file:// reported: ${problems.join('; ')}`);
  const size = readFileSync(path.join(folder, 'quorvale.js'));
  console.log(`download page quorvale.js: ${size.length} bytes, ${gzipSync(size, { level: 9 }).length} gzipped`);
}

async function scenarioMissing() {
  const browser = await launch();
  for (const missing of ['quorvale.wasm', 'quorvale.js']) {
    const folder = temporary('quorvale-missing-');
    const page = env('QUORVALE_WEB_PAGE');
    for (const name of readdirSync(page)) if (name !== missing) copyFileSync(path.join(page, name), path.join(folder, name));
    const tab = await newPage(browser, 800, 500);
    await tab.goto(await serve(folder));
    try {
      await tab.waitForFunction(() => document.getElementById('game').dataset.state === 'failed', { timeout: 5000, polling: 50 });
    } catch {
      throw new Failure(`without ${missing} the status line still says "${await statusLine(tab)}" after 5 s`);
    }
    const line = await statusLine(tab);
    expect(/could not be loaded/.test(line) && !line.includes('\n'), `without ${missing} the status line says "${line}"`);
  }
}

// --- The web app: manifest, icons, service worker, offline, updates, Restart while loading

async function waitLong(page, what, predicate, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: 90000, polling: 100 }, ...args);
  } catch {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

const APP_ICONS = ['quorvale-180.png', 'quorvale-192.png', 'quorvale-32.png', 'quorvale-512.png', 'quorvale-maskable-512.png'];

// A server that can be stopped (the network gone), given serveFolder's options.
async function serveStoppable(folder, options = {}) {
  const server = await serveFolder(folder, 0, options);
  const stop = () => new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
  cleanups.push(stop);
  return { url: `http://127.0.0.1:${server.address().port}/`, stop };
}

// Collects what the page reports wrong from here on: exceptions, console errors, the browser's own
// error lines (a refused manifest, a blocked resource) and requests that failed or were answered 400
// and up, the favicon's included.
async function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
  page.events.on('Runtime.consoleAPICalled', ({ type, args }) => {
    if (type === 'error') problems.push(`console.error: ${args.map((a) => a.value ?? a.description).join(' ')}`);
  });
  page.events.on('Log.entryAdded', ({ entry }) => {
    if (entry.level === 'error') problems.push(`${entry.source}: ${entry.text} ${entry.url || ''}`);
  });
  const urls = new Map();
  page.events.on('Network.requestWillBeSent', ({ requestId, request }) => urls.set(requestId, request.url));
  page.events.on('Network.loadingFailed', ({ requestId, errorText }) => problems.push(`${urls.get(requestId)}: ${errorText}`));
  page.events.on('Network.responseReceived', ({ response }) => {
    if (response.status >= 400) problems.push(`${response.url}: ${response.status}`);
  });
  await Promise.all([page.send('Log.enable'), page.send('Network.enable')]);
  return problems;
}

// The build a page folder's worker keeps: its cache's name is made of it.
const buildOf = (folder) => /var BUILD = '([0-9a-f]{16})'/.exec(readFileSync(path.join(folder, 'service-worker.js'), 'utf8'))[1];
const cachesOf = (page) => page.evaluate(() => caches.keys());

// Waits until the worker has cached the build and controls the page, with no other worker on its way
// (which fetches and checks every file again: slow on a loaded machine).
async function waitForWorker(page, build) {
  await waitLong(page, `the service worker of build ${build} to control the page`, async (b) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = await caches.keys();
    return Boolean(navigator.serviceWorker.controller && registration && registration.active &&
      registration.active.state === 'activated' && !registration.installing && !registration.waiting &&
      names.some((name) => name.startsWith(`quorvale-${b} `)));
  }, build);
}

async function holdsD(page, what) {
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const probe = startProbe(size[0], size[1]);
  const from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, what, (s) => s.right > 5);
  await page.keyboard.up(KEY_D);
}

// Both pages served, each on a first visit: nothing wrong reported while the game starts and the worker
// takes over; Chromium's manifest parser finds nothing to say and the page installable; every icon
// named loads at its size; the panel keeps clear of a notch.
async function scenarioApp() {
  const browser = await launch();
  for (const folder of [env('QUORVALE_WEB_PAGE'), env('QUORVALE_WEB_DOWNLOAD')]) {
    const { url } = await serveStoppable(folder);
    const page = await newPage(browser, 800, 500);
    const problems = await watchProblems(page);
    await openGame(page, url, openStartWorld());
    await waitForWorker(page, buildOf(folder));
    await holdsD(page, `D on the page from ${folder}`);
    expect(problems.length === 0, `${folder} served: ${problems.join('; ')}`);

    const { url: manifestUrl, errors, data } = await page.send('Page.getAppManifest');
    expect(manifestUrl === `${url}manifest.webmanifest` && errors.length === 0,
      `the manifest ${manifestUrl}: ${JSON.stringify(errors)}`);
    const manifest = JSON.parse(data);
    const want = {
      name: 'Quorvale', short_name: 'Quorvale', start_url: './', scope: './', display: 'fullscreen', orientation: 'any',
      background_color: '#000000', theme_color: '#000000',
    };
    for (const [field, value] of Object.entries(want)) {
      expect(manifest[field] === value, `the manifest's ${field} is ${manifest[field]}, not ${value}`);
    }
    expect(/grid/.test(manifest.description), `the manifest's description: ${manifest.description}`);
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    expect(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    const purposes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort().join(', ');
    expect(purposes === '192x192 any, 512x512 any, 512x512 maskable', `the manifest's icons: ${purposes}`);

    // The manifest's icons and the page's own (favicon, apple-touch-icon), each at the size it claims.
    const icons = [...manifest.icons.map((icon) => ({ src: new URL(icon.src, manifestUrl).href, sizes: icon.sizes })),
      ...(await page.evaluate(() => [...document.querySelectorAll('link[rel=icon], link[rel=apple-touch-icon]')]
        .map((link) => ({ src: link.href, sizes: link.sizes.value || '180x180' }))))];
    expect(icons.length === 5, `${icons.length} icons`);
    for (const icon of icons) {
      const size = await page.evaluate((src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => resolve('not loaded');
        image.src = src;
      }), icon.src);
      expect(size === icon.sizes, `${icon.src} is ${size}, not ${icon.sizes}`);
    }
    const meta = await page.evaluate(() => ['description', 'theme-color', 'apple-mobile-web-app-capable', 'viewport']
      .map((name) => document.querySelector(`meta[name="${name}"]`)?.content || ''));
    expect(meta[0].length > 20 && meta[1] === '#000000' && meta[2] === 'yes' && meta[3].includes('viewport-fit=cover'),
      `the page's meta tags: ${JSON.stringify(meta)}`);
  }

  // A phone with a notch at the top and round corners: the panel sits inside the safe area, and goes
  // back to its corner without it.
  const { url } = await serveStoppable(env('QUORVALE_WEB_PAGE'));
  const page = await phonePage(browser, url, undefined, { ...PHONE, width: 844, height: 390 });
  const panelAt = () => page.evaluate(() => {
    const box = document.getElementById('panel').getBoundingClientRect();
    return { left: box.left, top: box.top, right: innerWidth - box.right };
  });
  const insets = { top: 0, left: 47, right: 47, bottom: 21 };
  const maxed = Object.fromEntries(Object.entries(insets).flatMap(([k, v]) => [[k, v], [`${k}Max`, v]]));
  await page.send('Emulation.setSafeAreaInsetsOverride', { insets: maxed });
  await waitFor(page, 'the panel to keep clear of the notch', () => document.getElementById('panel').getBoundingClientRect().left >= 55);
  const clear = await panelAt();
  expect(clear.left === 55 && clear.top === 8, `with the insets the panel is at ${JSON.stringify(clear)}`);
  await page.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  await waitFor(page, 'the panel back in its corner', () => document.getElementById('panel').getBoundingClientRect().left === 8);
}

// After one visit the game plays with the server gone. A page whose program files never came (never
// cached, the network gone) says it could not be loaded.
async function scenarioOffline() {
  const browser = await launch();
  const folder = env('QUORVALE_WEB_PAGE');
  const server = await serveStoppable(folder);
  const page = await newPage(browser, 800, 500);
  await openGame(page, server.url, openStartWorld());
  await waitForWorker(page, buildOf(folder));
  await server.stop();
  const problems = await watchProblems(page);
  await page.reload();
  await waitForGame(page);
  await holdsD(page, 'D offline');
  expect(problems.length === 0, `offline: ${problems.join('; ')}`);
  await restartGame(page);
  await holdsD(page, 'D after Restart offline');
  // The network is gone indeed: a file the worker does not keep cannot be fetched.
  expect(!(await page.evaluate((u) => fetch(`${u}setup.txt`).then(() => true, () => false), server.url)),
    'the stopped server still answers');

  for (const lost of ['/quorvale.js', '/quorvale.wasm']) {
    const { url } = await serveStoppable(folder, { hold: async (name) => name !== lost });
    const tab = await newPage(browser, 800, 500);
    await tab.goto(url);
    await waitFor(tab, `the page to give up without ${lost}`, () => document.getElementById('game').dataset.state === 'failed');
    const line = await statusLine(tab);
    expect(/could not be loaded/.test(line), `without ${lost} the status line says "${line}"`);
  }
}

// What the server sends for a file of the page (name '' is the folder's index) with the given
// Accept-Encoding (none: no such header): node's own http, which neither asks for gzip nor decodes it.
function getRaw(url, name, accept) {
  return new Promise((resolve, reject) => {
    http.get(`${url}${name}`, { headers: accept === undefined ? {} : { 'Accept-Encoding': accept } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// The files whose requests hold back the page's first paint while load runs, as Chromium's trace marks
// them (what Lighthouse's render-blocking audit reads): name -> how they block.
async function renderBlocking(page, load) {
  const events = [];
  const listen = ({ value }) => events.push(...value);
  page.events.on('Tracing.dataCollected', listen);
  const complete = new Promise((resolve) => page.events.once('Tracing.tracingComplete', resolve));
  await page.send('Tracing.start', { traceConfig: { includedCategories: ['devtools.timeline'] }, transferMode: 'ReportEvents' });
  await load();
  await page.send('Tracing.end');
  await complete;
  page.events.off('Tracing.dataCollected', listen);
  return Object.fromEntries(events.filter((event) => event.name === 'ResourceSendRequest')
    .map((event) => [event.args.data.url.replace(/^.*\//, ''), event.args.data.renderBlocking])
    .filter(([, how]) => how && !how.startsWith('non_blocking')));
}

// The server compresses as a static host does: gzip for a request that takes it (the build's bytes once
// decoded), the file as it is for one that does not, Vary on both. Chromium gets the page gzipped and
// plays it, its first paint waits for page.css alone, and its worker keeps the decoded files without
// the gzip's headers.
async function scenarioServed() {
  const folder = env('QUORVALE_WEB_PAGE');
  const url = await serve(folder);
  const accepts = [
    ['gzip, deflate, br, zstd', true], ['gzip', true], ['*', true],
    [undefined, false], ['identity', false], ['gzip;q=0, deflate', false], ['br', false],
  ];
  for (const file of ['index.html', 'page.js', 'quorvale.js', 'quorvale.wasm']) {
    const built = readFileSync(path.join(folder, file));
    for (const [accept, gzipped] of accepts) {
      const { headers, body } = await getRaw(url, file === 'index.html' ? '' : file, accept);
      const what = `${file} asked with Accept-Encoding ${accept === undefined ? '(none)' : `"${accept}"`}`;
      expect(headers['content-encoding'] === (gzipped ? 'gzip' : undefined),
        `${what} came with Content-Encoding ${headers['content-encoding']}`);
      expect(/(^|,)\s*accept-encoding\s*(,|$)/i.test(headers.vary || ''), `${what} came with Vary ${headers.vary}`);
      expect(Number(headers['content-length']) === body.length, `${what}: Content-Length ${headers['content-length']}, ${body.length} bytes`);
      const decoded = gzipped ? gunzipSync(body) : body;
      expect(decoded.equals(built), `${what}: ${decoded.length} bytes${gzipped ? ' decoded' : ''}, not the build's ${built.length}`);
      if (gzipped) expect(body.length < built.length * 0.6, `${what}: ${body.length} bytes gzipped of ${built.length}`);
    }
  }

  const browser = await launch();
  const page = await newPage(browser, 800, 500);
  const setup = openStartWorld();
  const blocking = await renderBlocking(page, () => openGame(page, url, setup));
  // page.css stays: the policy refuses inline style, and the page painted before it would show the form
  // unstyled, then move it.
  expect(JSON.stringify(blocking) === '{"page.css":"blocking"}', `the first paint waits for ${JSON.stringify(blocking)}`);
  const sizes = await page.evaluate(() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
    .map((entry) => [entry.name.replace(/^.*\//, '') || 'index.html', entry.encodedBodySize, entry.decodedBodySize]));
  for (const file of ['index.html', 'page.js', 'quorvale.js', 'quorvale.wasm']) {
    const size = sizes.find(([name]) => name === file);
    expect(size && size[1] > 0 && size[1] < size[2] * 0.6 && size[2] === readFileSync(path.join(folder, file)).length,
      `Chromium got ${file} as ${JSON.stringify(size)} (name, bytes on the wire, bytes decoded)`);
  }
  await waitForWorker(page, buildOf(folder));
  const kept = await page.evaluate(async (files) => {
    const name = (await caches.keys()).find((key) => /^quorvale-[0-9a-f]{16} /.test(key));
    const cache = await caches.open(name);
    return Promise.all(files.map(async (file) => {
      const response = await cache.match(new URL(file, location.href).href);
      return [file, response.headers.get('content-encoding'), response.headers.get('content-length'), (await response.arrayBuffer()).byteLength];
    }));
  }, ['index.html', 'page.js', 'quorvale.js', 'quorvale.wasm']);
  for (const [file, encoding, length, bytes] of kept) {
    expect(encoding === null && (length === null || Number(length) === bytes),
      `the worker keeps ${file} (${bytes} bytes) with Content-Encoding ${encoding} and Content-Length ${length}`);
  }
  await holdsD(page, 'D on the gzipped page');
}

// A copy of the page (folder) stamped in each of its files, so that a page can tell which release every
// one of its files came from, with its worker written again as the build writes it.
function stampedBuild(folder, stamp) {
  const copy = temporary(`quorvale-build-${stamp}-`);
  for (const name of readdirSync(folder)) copyFileSync(path.join(folder, name), path.join(copy, name));
  const edit = (name, change) => writeFileSync(path.join(copy, name), change(readFileSync(path.join(copy, name))));
  edit('index.html', (text) => String(text).replace('<head>', `<head>\n<meta name="quorvale-stamp" content="${stamp}">`));
  edit('page.js', (text) => `${text}document.documentElement.dataset.pageStamp = '${stamp}';\n`);
  edit('page.css', (text) => `${text}:root { --quorvale-stamp: ${stamp}; }\n`);
  edit('quorvale.js', (text) => `${text}\nwindow.quorvaleGlueStamp = '${stamp}';\n`);
  // A custom section at the end of the module: id 0, size, name.
  const section = Buffer.concat([Buffer.from([14]), Buffer.from('quorvale-stamp'), Buffer.from(stamp)]);
  edit('quorvale.wasm', (bytes) => Buffer.concat([bytes, Buffer.from([0, section.length]), section]));
  const worker = readFileSync(path.join(folder, 'service-worker.js'), 'utf8');
  const files = [...worker.matchAll(/^ {2}'([^']+)': '[0-9a-f]{64}'/gm)].map((m) => m[1]);
  execFileSync('cmake', [`-DQUORVALE_WEB_FOLDER=${copy}`, `-DQUORVALE_WEB_FILES=${files.join(';')}`,
    `-DQUORVALE_WEB_TEMPLATE=${path.join(env('QUORVALE_SOURCE_DIR'), 'platform/web/service-worker.js')}`,
    '-P', path.join(env('QUORVALE_SOURCE_DIR'), 'platform/web/web_worker.cmake')]);
  return copy;
}

// Every WebAssembly module the page instantiates, by the stamp in it.
const WASM_STAMPS = `window.quorvaleWasmStamps = [];
  for (const name of ['instantiateStreaming', 'instantiate']) {
    const real = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      return real.apply(this, args).then((result) => {
        if (result.module) {
          const found = WebAssembly.Module.customSections(result.module, 'quorvale-stamp');
          window.quorvaleWasmStamps.push(found.length ? new TextDecoder().decode(found[0]) : '?');
        }
        return result;
      });
    };
  }`;

// The release each of the page's files came from: one letter when they agree, else each file's.
async function releaseOf(page) {
  const stamps = await page.evaluate(() => ({
    html: document.querySelector('meta[name=quorvale-stamp]')?.content,
    page: document.documentElement.dataset.pageStamp,
    css: getComputedStyle(document.documentElement).getPropertyValue('--quorvale-stamp').trim(),
    glue: window.quorvaleGlueStamp,
    wasm: window.quorvaleWasmStamps.join(''),
  }));
  const letters = new Set([stamps.html, stamps.page, stamps.css, stamps.glue, ...stamps.wasm]);
  return letters.size === 1 ? [...letters][0] : JSON.stringify(stamps);
}

// The browser's service worker versions as the DevTools protocol reports them (those there already, then
// every change): each version's id to its status. until(what, test) resolves once test(versions) holds.
async function watchWorkers(page) {
  const versions = new Map();
  const waiting = new Set();
  const check = () => {
    for (const wait of waiting) if (wait.test(versions)) wait.done();
  };
  page.events.on('ServiceWorker.workerVersionUpdated', ({ versions: changed }) => {
    for (const version of changed) versions.set(version.versionId, version.status);
    check();
  });
  await page.send('ServiceWorker.enable');
  const until = (what, test) => new Promise((resolve, reject) => {
    const wait = { test, done: () => { waiting.delete(wait); clearTimeout(timer); resolve(); } };
    const timer = setTimeout(() => { waiting.delete(wait); reject(new Failure(`timed out waiting for ${what}`)); }, 90000);
    waiting.add(wait);
    check();
  });
  return { versions, until };
}

// Release A served and visited (page one stays open); release B uploaded file by file: with B's page and
// worker up and A's other files still there, a second page plays all of A, nothing is reported, and B's
// worker keeps no cache; the upload done, the second page gets all of B within two loads, never a mix;
// page one's Restart still plays A; A's cache goes once no page uses it.
async function scenarioUpdate() {
  const folder = env('QUORVALE_WEB_PAGE');
  const releases = { A: stampedBuild(folder, 'A'), B: stampedBuild(folder, 'B') };
  const builds = { A: buildOf(releases.A), B: buildOf(releases.B) };
  expect(builds.A !== builds.B, 'the two releases have one build name');
  const served = temporary('quorvale-served-');
  const put = (release) => {
    for (const name of readdirSync(release)) copyFileSync(path.join(release, name), path.join(served, name));
  };
  put(releases.A);
  const { url } = await serveStoppable(served);
  const browser = await launch();
  const open = async () => {
    const page = await newPage(browser, 800, 500);
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: WASM_STAMPS });
    return page;
  };
  const first = await open();
  await openGame(first, url, openStartWorld());
  await waitForWorker(first, builds.A);
  expect(await releaseOf(first) === 'A', `the first page runs ${await releaseOf(first)}`);

  // Half uploaded. The new worker, fetching files that are not its release's, refuses to install.
  for (const name of ['index.html', 'service-worker.js']) {
    copyFileSync(path.join(releases.B, name), path.join(served, name));
  }
  const second = await open();
  const problems = await watchProblems(second);
  const workers = await watchWorkers(second);
  await workers.until("A's worker reported", (versions) => [...versions.values()].includes('activated'));
  const known = new Set(workers.versions.keys());
  await second.goto(url);
  await waitForGame(second);
  await workers.until("the half-uploaded release's worker to be installed or refused",
    (versions) => [...versions].some(([id, status]) => !known.has(id) && ['redundant', 'activated'].includes(status)));
  const taken = [...workers.versions].filter(([id, status]) => !known.has(id) && status !== 'redundant');
  expect(taken.length === 0, `the half-uploaded release's worker was not refused: ${JSON.stringify(taken)}`);
  const half = await cachesOf(second);
  expect(!half.some((name) => name.startsWith(`quorvale-${builds.B} `)), `a cache of the half-uploaded release: ${half}`);
  expect(await releaseOf(second) === 'A', `a page loaded during the upload runs ${await releaseOf(second)}`);
  await holdsD(second, 'D in the page loaded during the upload');
  for (const page of [first, second]) {
    const line = await statusLine(page);
    expect(/^Move with/.test(line), `during the upload the status line says "${line}"`);
  }
  expect(problems.length === 0, `during the upload: ${problems.join('; ')}`);

  put(releases.B);
  await second.reload();
  await waitForGame(second);
  const loads = [await releaseOf(second)];
  if (loads[0] !== 'B') {
    // This load saw the update: the new worker takes over as soon as it has the new files.
    await waitForWorker(second, builds.B);
    await second.reload();
    await waitForGame(second);
    loads.push(await releaseOf(second));
  }
  expect(loads.every((release) => release === 'A' || release === 'B') && loads[loads.length - 1] === 'B',
    `the loads after the update ran ${loads.join(', ')}`);
  console.log(`loads after the update ran ${loads.join(', ')}`);
  // The first page, opened before the update, keeps A: its Restart compiles A's program again.
  await first.bringToFront();
  await restartGame(first);
  expect(await releaseOf(first) === 'A', `Restart in the first page runs ${await releaseOf(first)}`);
  await holdsD(first, 'D after Restart in the page opened before the update');
  const names = await cachesOf(second);
  expect(names.some((name) => name.startsWith(`quorvale-${builds.A} `)), `A's cache is gone while a page uses it: ${names}`);

  // No page on A any more: the next page that starts lets A's cache go.
  await first.goto('about:blank');
  await second.bringToFront();
  await second.reload();
  await waitForGame(second);
  expect(await releaseOf(second) === 'B', `the load after ran ${await releaseOf(second)}`);
  await waitFor(second, "A's cache to go", async (a) => !(await caches.keys()).some((name) => name.startsWith(`quorvale-${a} `)), builds.A);
  const left = await cachesOf(second);
  expect(left.some((name) => name.startsWith(`quorvale-${builds.B} `)), `B's cache is gone too: ${left}`);
}

// Restart pressed while the program is on its way (the server holds back quorvale.js, then quorvale.wasm),
// with other settings: once the file comes, one game runs, with those settings, and nothing is reported wrong.
async function scenarioLoading() {
  const browser = await launch();
  for (const held of ['/quorvale.js', '/quorvale.wasm']) {
    let release;
    const let_go = new Promise((resolve) => { release = resolve; });
    let asked = 0;
    const { url } = await serveStoppable(env('QUORVALE_WEB_PAGE'), {
      hold: async (name) => {
        if (name !== held) return true;
        asked++;
        await let_go;
        return true;
      },
    });
    const page = await newPage(browser, 800, 500);
    const problems = await watchProblems(page);
    // Every canvas that gets a WebGL context: one per game instance that ran.
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `window.quorvaleContexts = new Set();
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (...args) {
          const context = real.apply(this, args);
          if (context && args[0] === 'webgl') window.quorvaleContexts.add(this);
          return context;
        };`,
    });
    await page.send('Page.navigate', { url });
    const deadline = Date.now() + 20000;
    while (asked === 0) {
      expect(Date.now() < deadline, `the page never asked for ${held}`);
      await sleep(20);
    }
    const settings = { X_SIZE: 30, Y_SIZE: 40, ZOOM: 4, NUMBER_ENTITIES: 5, PCSpeed: 12 };
    await page.evaluate((values) => {
      for (const [name, value] of Object.entries(values)) document.getElementById(name).value = String(value);
    }, settings);
    await page.click('#restart');
    const waiting = await statusLine(page);
    expect(waiting === 'Loading the game...', `Restart while ${held} is on its way: "${waiting}"`);
    release();
    await waitForGame(page);
    await frames(page, 10);
    const state = await page.evaluate(() => ({
      games: document.getElementById('game').dataset.games, contexts: window.quorvaleContexts.size,
    }));
    const values = await formValues(page);
    expect(state.games === '1' && state.contexts === 1, `with ${held} held back: ${JSON.stringify(state)}`);
    expect(values === Object.values(settings).join(' '), `with ${held} held back the game runs ${values}`);
    expect(problems.length === 0, `with ${held} held back: ${problems.join('; ')}`);
    await holdsD(page, `D after Restart while ${held} was on its way`);
  }
}

// --- A real X server, for a headed browser and real keys

async function startX() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'], detached: true,
  });
  cleanups.push(() => { try { process.kill(-server.pid, 'SIGTERM'); } catch { /* gone */ } });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.on('exit', () => reject(new Failure('Xvfb did not start')));
  });
  return display;
}

function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
}

// Escape in full screen as a player presses it: a real key from the X server to a headed Chromium.
async function scenarioEscape() {
  const display = await startX();
  const wm = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore', detached: true });
  cleanups.push(() => { try { process.kill(-wm.pid, 'SIGTERM'); } catch { /* gone */ } });
  process.env.DISPLAY = display;
  const browser = await launchChromium(process.env.QUORVALE_CHROMIUM || '/usr/bin/chromium', [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--window-size=1000,700',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--password-store=basic', `--user-data-dir=${temporary('quorvale-chromium-')}`]);
  cleanups.push(() => browser.close());
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  // On a busy machine the browser and the window manager sometimes drop full screen by themselves
  // a moment after it began, before any key: such a try says nothing of Escape, so it is made again.
  // What came first is told by the order of the page's events, not by time.
  for (let attempt = 1; ; attempt++) {
    await openGame(page, url, openStartWorld());
    await page.bringToFront();
    await page.evaluate(() => {
      window.quorvaleEscapeTrial = [];
      document.addEventListener('fullscreenchange', () => {
        window.quorvaleEscapeTrial.push(document.fullscreenElement ? 'entered' : 'left');
      });
    });
    await page.click('#fullscreen');
    await waitFor(page, 'full screen', () => document.fullscreenElement === document.getElementById('game'));
    await frames(page);
    // XTEST keys (not sent events, which a browser may ignore) to the browser's window.
    const chromium = xdotool(display, 'search', '--onlyvisible', '--class', 'chromium').trim().split('\n').pop();
    xdotool(display, 'windowactivate', '--sync', chromium);
    const held = await page.evaluate(() => {
      window.quorvaleEscapeTrial.push('key');
      return document.fullscreenElement !== null;
    });
    if (held) xdotool(display, 'key', 'Escape');
    await waitFor(page, 'the real Escape to leave full screen', () => document.fullscreenElement === null);
    await frames(page, 10);
    const trial = await page.evaluate(() => window.quorvaleEscapeTrial);
    const left = trial.indexOf('left');
    if (left >= 0 && left < trial.indexOf('key')) {
      expect(attempt < 4, `full screen was left before the Escape was pressed in ${attempt} tries: ${trial.join(', ')}`);
      console.log(`full screen was left before the key (${trial.join(', ')}); trying again`);
      continue;
    }
    const state = await page.evaluate(() => document.getElementById('game').dataset.state);
    expect(state === 'playing', `the first real Escape left the game ${state}`);
    break;
  }
  xdotool(display, 'key', 'Escape');
  await waitFor(page, 'the second real Escape to end the game', () => document.getElementById('game').dataset.state === 'ended');
}

// --- Firefox, through its own remote protocol (Marionette: JSON messages, each as "length:text", over TCP)

class Marionette {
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
class FirefoxPage {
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

async function freePort() {
  const probe = await serveFolder(os.tmpdir(), 0);
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// The main page's scenario in Firefox ESR, headed (headless Firefox has no WebGL here): the first
// frame, D moves, Escape ends the game.
async function scenarioFirefox() {
  const display = await startX();
  const profile = temporary('quorvale-firefox-');
  const port = await freePort();
  writeFileSync(path.join(profile, 'user.js'), [
    `user_pref("marionette.port", ${port});`,
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("browser.startup.homepage_override.mstone", "ignore");',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
    'user_pref("app.update.disabledForTesting", true);',
    'user_pref("network.proxy.type", 0);',
    '',
  ].join('\n'));
  const firefox = spawn(process.env.QUORVALE_FIREFOX || 'firefox-esr',
    ['--marionette', '--no-remote', '--profile', profile, '--width', '1000', '--height', '700', 'about:blank'], {
      env: { ...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: '1' }, stdio: 'ignore', detached: true,
    });
  cleanups.push(() => { try { process.kill(-firefox.pid, 'SIGKILL'); } catch { /* gone */ } });
  let socket = null;
  const deadline = Date.now() + 60000;
  while (!socket) {
    expect(firefox.exitCode === null, `Firefox exited (${firefox.exitCode})`);
    expect(Date.now() < deadline, 'Firefox never opened its Marionette port');
    socket = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1');
      s.once('connect', () => resolve(s));
      s.once('error', () => resolve(null));
    });
    if (!socket) await sleep(200);
  }
  cleanups.push(() => socket.destroy());
  const marionette = new Marionette(socket);
  await marionette.greeting;
  await marionette.send('WebDriver:NewSession', { capabilities: {} });
  const page = new FirefoxPage(marionette);
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  await openGame(page, url, openStartWorld());
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const probe = startProbe(size[0], size[1]);
  expectColour(await page.evaluate(({ x, y }) => {
    const gl = document.getElementById('canvas').getContext('webgl');
    const pixel = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return Array.from(pixel.subarray(0, 3));
  }, { x: size[0] >> 1, y: size[1] >> 1 }), C.PLAYER_GREY, 'the player at the centre in Firefox');
  const from = await worldAt(page, probe);
  await page.keyboard.down(KEY_D);
  await waitForMove(page, probe, from, 'D in Firefox', (s) => s.right > 5);
  await page.keyboard.up(KEY_D);
  await expectStill(page, probe, 'D let go in Firefox');
  await page.keyboard.press(KEY_ESCAPE);
  await waitFor(page, 'Escape to end the game in Firefox', () => document.getElementById('game').dataset.state === 'ended');
}

// A world whose bottom row is floor for 13 cells from the start, with no creature at all: room for
// seconds of walking at speed 10.
function corridorWorld() {
  const candidates = heightsFirst(36, 2, 80).map((y) => [40, y, 3, 0, 10]);
  return findWorld(setupsOf(candidates), (world) => Array.from({ length: 13 }, (_, x) => x).every((x) => world.floor(x, 0)));
}

// In a browser started with the given flags: D held for about a second and a half; the player's
// walk in canvas pixels a second, and the page's animation frames and game frames a second meanwhile
// (a page without data-frames ran one game frame per animation frame).
async function measureWalk(flags, setup) {
  const W = 800;
  const H = 500;
  const browser = await launch(flags);
  const page = await newPage(browser, W, H);
  await openGame(page, await serve(env('QUORVALE_WEB_PAGE')), setup);
  await frames(page);
  const probe = startProbe(W, H);
  const count = () => page.evaluate(() => {
    if (window.quorvaleAnimationFrames === undefined) {
      window.quorvaleAnimationFrames = 0;
      const step = () => { ++window.quorvaleAnimationFrames; requestAnimationFrame(step); };
      requestAnimationFrame(step);
    }
    const ran = document.getElementById('game').dataset.frames;
    return { time: performance.now(), animation: window.quorvaleAnimationFrames, game: ran === undefined ? null : Number(ran) };
  });
  await count();
  await frames(page, 10);
  const from = await worldAt(page, probe);
  const before = await count();
  await page.keyboard.down(KEY_D);
  await sleep(1500);
  await page.keyboard.up(KEY_D);
  const after = await count();
  await frames(page);
  const to = await worldAt(page, probe);
  const seconds = (after.time - before.time) / 1000;
  const animation = (after.animation - before.animation) / seconds;
  const walk = shiftBetween(from, to);
  await browser.close();
  return {
    walk: walk.right / seconds, animation, game: before.game === null ? animation : (after.game - before.game) / seconds,
    stayed: walk.up === 0 && to.x > 0 ? '' : `the walk left the corridor or the canvas: moved ${JSON.stringify(walk)}, the grid's edge at ${to.x}`,
  };
}

// The game's pace on a display at the normal rate and on one without a frame-rate limit (about a
// thousand animation frames a second): the player walks as far a second on both. The exact rate
// is the pacing unit test's; this tells 60 a second from hundreds.
async function scenarioPace() {
  const setup = corridorWorld();
  const normal = await measureWalk([], setup);
  const fast = await measureWalk(['--disable-frame-rate-limit', '--disable-gpu-vsync'], setup);
  const show = (what, m) => console.log(`      ${what}: ${m.animation.toFixed(0)} animation frames a second, ${m.game.toFixed(1)} game frames a second, the player walks ${m.walk.toFixed(1)} pixels a second`);
  show('normal display', normal);
  show('fast display', fast);
  for (const m of [normal, fast]) expect(!m.stayed, m.stayed);
  expect(normal.walk > 0, 'D did not move the player on the normal display');
  const ratio = fast.walk / normal.walk;
  console.log(`      walk a second, fast display over normal: ${ratio.toFixed(2)}`);
  expect(ratio >= 0.7 && ratio <= 1.3, `the player walks ${ratio.toFixed(2)} times as fast on the fast display as on the normal one`);
}

async function scenarioBench() {
  const W = 1920;
  const H = 1080;
  const browser = await launch();
  const page = await openProbe(browser, W, H);
  const frames = Number(process.env.QUORVALE_WEB_BENCH_FRAMES || 100);
  const runs = Number(process.env.QUORVALE_WEB_BENCH_RUNS || 9);
  // The limit (a clear and one quad over the canvas), then each world with the floor in blocks as the
  // game draws it and cell by cell. World kinds: 0 all floor, 1 generated, 2 checkerboard.
  const quadsNames = ['blocks', 'cells'];
  const scenes = [{ name: 'limit', limit: true }];
  for (const [name, kind, size] of [['20x20', 0, 20], ['250x250', 0, 250], ['generated 250x250', 1, 250],
    ['checkerboard 250x250', 2, 250]]) {
    quadsNames.forEach((quads, index) => scenes.push({ name: `${name} ${quads}`, kind, size, quads: index }));
  }
  const times = Object.fromEntries(scenes.map((scene) => [scene.name, []]));
  // The scenes take turns run by run, so that a spell of load elsewhere on the machine falls on all of them.
  for (let run = 0; run < runs; run++) {
    for (const scene of scenes) {
      // Frames as the shell runs them, each waited for with a one-pixel read back.
      const time = await page.evaluate((sc, n) => {
        if (!sc.limit) Module._ProbeBenchWorld(sc.kind, sc.size);
        const draw = sc.limit ? Module._ProbeLimitFrame : () => Module._ProbeCycleWith(sc.quads);
        const gl = document.getElementById('canvas').getContext('webgl');
        const pixel = new Uint8Array(4);
        const frame = () => {
          draw();
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        };
        for (let i = 0; i < 10; i++) frame();
        const start = performance.now();
        for (let i = 0; i < n; i++) frame();
        return (performance.now() - start) / n;
      }, scene, frames);
      times[scene.name].push(time);
    }
  }
  // The median run and the fastest (the load of others on a shared machine only ever adds time).
  const median = {};
  const fastest = {};
  for (const scene of scenes) {
    const sorted = [...times[scene.name]].sort((a, b) => a - b);
    median[scene.name] = sorted[sorted.length >> 1];
    fastest[scene.name] = sorted[0];
    console.log(`web ${scene.name}: median ${median[scene.name].toFixed(3)}, fastest ${fastest[scene.name].toFixed(3)} ms per frame (runs: ${times[scene.name].map((t) => t.toFixed(3)).join(' ')})`);
  }
  const ratio = (label, top, bottom) => console.log(
    `web ${label}: median ${(median[top] / median[bottom]).toFixed(3)}, fastest ${(fastest[top] / fastest[bottom]).toFixed(3)}`);
  for (const quads of quadsNames) {
    ratio(`all-floor 250x250 / limit (${quads})`, `250x250 ${quads}`, 'limit');
    ratio(`generated 250x250 / limit (${quads})`, `generated 250x250 ${quads}`, 'limit');
    ratio(`250x250 / 20x20 (${quads})`, `250x250 ${quads}`, `20x20 ${quads}`);
    ratio(`checkerboard 250x250 / limit (${quads})`, `checkerboard 250x250 ${quads}`, 'limit');
  }
  for (const world of ['250x250', 'generated 250x250', 'checkerboard 250x250']) {
    ratio(`${world} blocks / cells`, `${world} blocks`, `${world} cells`);
  }
}

const scenarios = {
  page: scenarioPage, lost: scenarioLost, settings: scenarioSettings, focus: scenarioFocus,
  pixels: scenarioPixels, command: scenarioCommand, gamepad: scenarioGamepad, touch: scenarioTouch,
  deadzone: scenarioDeadZone,
  shape: scenarioShape, fullscreen: scenarioFullscreen, restart: scenarioRestart, embed: scenarioEmbed,
  download: scenarioDownload, missing: scenarioMissing, escape: scenarioEscape, firefox: scenarioFirefox,
  pace: scenarioPace, app: scenarioApp, offline: scenarioOffline, served: scenarioServed, update: scenarioUpdate,
  loading: scenarioLoading,
  bench: scenarioBench,
};

await runScenario(scenarios, { benchmarks: ['bench'] });
