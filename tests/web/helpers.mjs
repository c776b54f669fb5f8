// The browser tests' shared steps: the facts of the native reference, Chromium launched and the page
// served, waiting for a game and its frames, reading the canvas, and the worlds the web's world
// printer finds. Every step has a deadline (scaled by runner.mjs's scaled); what it starts goes on any
// exit (runner.mjs's clean-ups).
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { serveFolder } from '../../scripts/web_serve.mjs';
import { launch as launchChromium } from './cdp.mjs';
import { cleanups, expect, Failure, scaled, temporary } from './runner.mjs';

const scenario = process.argv[2];
export const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

// `list` runs at configure time, before the reference is built: it needs no facts.
export const facts = scenario === 'list' ? { colours: {}, keys: {} }
  : JSON.parse(execFileSync(env('QUORVALE_WEB_REFERENCE'), ['facts'], { encoding: 'utf8' }));
export const C = facts.colours;
export const K = facts.keys;
// The settings' names in the file's order: the ids of the page's fields.
export const SETTING_NAMES = (facts.settings || []).map((setting) => setting.name);
export const KEY_D = { key: 'd', code: 'KeyD', keyCode: K.KEY_D, text: 'd' };
export const KEY_ESCAPE = { key: 'Escape', code: 'Escape', keyCode: K.KEY_ESCAPE };

// --- The browser and the page

export async function launch(extra = []) {
  const browser = await launchChromium(process.env.QUORVALE_CHROMIUM || '/usr/bin/chromium', [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', `--user-data-dir=${temporary('quorvale-chromium-')}`, ...extra]);
  cleanups.push(() => browser.close());
  return browser;
}

// The game's pages under the policy they are served with; the probe page (a test's own, with inline
// script) without it.
export async function serve(folder, { policy = true } = {}) {
  const server = await serveFolder(folder, 0, { policy });
  cleanups.push(() => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  }));
  return `http://127.0.0.1:${server.address().port}/`;
}

export async function newPage(browser, width, height) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  return page;
}

// Another tab takes the window's focus until the page has seen it go; then the game's canvas has it again.
export async function focusElsewhereAndBack(browser, page) {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.evaluate(() => new Promise((resolve) => {
    if (!document.hasFocus()) resolve(); else window.addEventListener('blur', resolve, { once: true });
  }));
  await page.bringToFront();
  await page.focus('#canvas');
}

export async function waitFor(page, what, predicate, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: scaled(20000), polling: 50 }, ...args);
  } catch {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

// Opens the game with the given setup.txt (the page's saved settings), or the default one, and waits
// for its first frame.
export async function openGame(page, url, setup) {
  await page.goto(url);
  if (setup !== undefined) {
    await page.evaluate((text) => localStorage.setItem('quorvale.setup', text), setup);
    await page.reload();
  }
  await waitForGame(page);
}

// Waits for the games-th game of the page to start, and for its first frame to be drawn (lit at the
// centre, unless the settings make a black frame).
export async function waitForGame(page, games = 1, lit = true) {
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
export function frames(page, count = 3) {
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

export const gamesStarted = (page) => page.evaluate(() => Number(document.getElementById('game').dataset.games || 0));

// Restart from the panel: a new program instance in the same page, no reload.
export async function restartGame(page, lit = true) {
  const before = await gamesStarted(page);
  await page.click('#restart');
  await waitForGame(page, before + 1, lit);
  await frames(page);
}

// Where the world is, in the canvas's drawing pixels: x, the grid's left edge on the given row (the
// first pixel that is not black); y, its bottom edge on the given column (the last one from the top).
export async function worldAt(page, probe) {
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
export const shiftBetween = (from, to) => ({ right: from.x - to.x, up: to.y - from.y });

// Probe lines inside the start cell, clear of the marker, on a canvas of drawing height h at zoom.
export function startProbe(width, height, zoom = 3) {
  const offset = Math.round(0.075 * pixelsPerUnit(height, zoom));
  return { row: (height >> 1) - offset, column: (width >> 1) + offset };
}

// Waits until the player has moved as moved(shift) wants, from the place from.
export async function waitForMove(page, probe, from, what, moved) {
  const deadline = Date.now() + scaled(20000);
  for (;;) {
    const shift = shiftBetween(from, await worldAt(page, probe));
    if (moved(shift)) return shift;
    expect(Date.now() < deadline, `${what}: the player did not move so (moved ${JSON.stringify(shift)})`);
    await frames(page, 2);
  }
}

// The world stays where it is over many frames.
export async function expectStill(page, probe, what, count = 20) {
  await frames(page);
  const from = await worldAt(page, probe);
  await frames(page, count);
  const shift = shiftBetween(from, await worldAt(page, probe));
  expect(shift.right === 0 && shift.up === 0, `${what}: the world moved ${JSON.stringify(shift)}`);
  return from;
}

// One row of the canvas, y counted from the top as on screen, as [r, g, b] per pixel.
export async function canvasRow(page, y) {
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

export const statusLine = (page) => page.evaluate(() => document.getElementById('status').textContent);

// Channels that are 0 or 255 must match exactly, the others within two steps, as the engine tests judge.
export function isColour(pixel, colour) {
  return pixel.every((value, i) => Math.abs(value - colour[i]) <= (colour[i] === 0 || colour[i] === 255 ? 0 : 2));
}
export function expectColour(pixel, colour, what) {
  expect(isColour(pixel, colour), `${what}: pixel ${pixel} is not ${colour}`);
}

// Pixels per world unit on a canvas height pixels high at viewing distance zoom: the view spans
// tan(half the field of view) * zoom from centre to top.
export const pixelsPerUnit = (height, zoom) => height / 2 / (Math.tan((facts.fieldOfView / 360) * Math.PI) * zoom);

// The marker's extent through the canvas centre, in pixels: [width, height].
export async function markerSize(page, width, height, colour) {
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

// --- The web's world printer

// Runs the web's world printer on each setup in turn and returns the first whose world
// satisfies the predicate, with the world as { creatures: [{x, y, strength}], floor(x, y) }.
export function findWorld(setups, predicate) {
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

export const setupsOf = (list) => list.map((values) => `${values.join('\n')}\n`);
// The grid heights from LOW to HIGH, FIRST before the others: each candidate costs a run of the world
// printer, so the height known to fit is tried first, and the rest stay for a changed generator.
export const heightsFirst = (first, low, high) =>
  [first, ...Array.from({ length: high - low + 1 }, (_, i) => low + i).filter((y) => y !== first)];

// A world whose bottom row is open for six cells from the start, with one food and one enemy kept
// away from them. The grid's height decides which random values fall on the bottom row.
export function openStartWorld() {
  const candidates = heightsFirst(25, 2, 60).map((y) => [16, y, 3, 2, 10]);
  return findWorld(setupsOf(candidates), (world) =>
    [0, 1, 2, 3, 4, 5].every((x) => world.floor(x, 0)) &&
    world.creatures.every((c) => c.x > 7 || c.y > 2) && world.creatures.some((c) => c.strength > facts.foodMaxStrength));
}

export async function formValues(page) {
  return page.evaluate((names) => names.map((name) => document.getElementById(name).value).join(' '), SETTING_NAMES);
}

// Opens the probe page on a canvas of width x height with the engine started on it.
export async function openProbe(browser, width, height) {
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

export const lit = (pixel) => pixel[0] + pixel[1] + pixel[2] > 0;

// --- Phones and window shapes

export const canvasBox = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  const game = document.getElementById('game');
  return {
    left: box.left, top: box.top, width: box.width, height: box.height,
    drawingWidth: canvas.width, drawingHeight: canvas.height,
    containerWidth: game.clientWidth, containerHeight: game.clientHeight,
  };
});

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true, touch: true };

export async function phonePage(browser, url, setup, metrics = PHONE) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport(metrics);
  await openGame(page, url, setup);
  return page;
}

// A picture that fills its container, with a square marker and start cell.
export async function expectFilling(page, what) {
  const box = await canvasBox(page);
  expect(Math.abs(box.width - box.containerWidth) < 0.5 && Math.abs(box.height - box.containerHeight) < 0.5 &&
    box.left === 0 && box.top === 0, `${what}: the picture is ${JSON.stringify(box)}`);
  const [markerW, markerH] = await markerSize(page, box.drawingWidth, box.drawingHeight, C.PLAYER_GREY);
  const marker = 0.1 * pixelsPerUnit(box.drawingHeight, 3);
  expect(Math.abs(markerW - marker) <= 1 && Math.abs(markerH - marker) <= 1,
    `${what}: the marker is ${markerW}x${markerH}, not ${marker.toFixed(1)} square`);
  return box;
}
