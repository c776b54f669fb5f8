// The browser tests of playing: the web build in Debian's headless Chromium, driven through the
// DevTools protocol (tests/web/cdp.mjs, over the browser's debugging pipe) with real key events.
// Usage: node web_play_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page, the probe page, the world
// printer and the native reference. Every step has a deadline; the browser, the servers and the
// temporary folders go on any exit.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { C, canvasRow, env, expectColour, expectFilling, expectStill, facts, findWorld, focusElsewhereAndBack, formValues, frames, gamesStarted, isColour, K, KEY_D, KEY_ESCAPE, launch, markerSize, newPage, openGame, openProbe, openStartWorld, pixelsPerUnit, restartGame, serve, SETTING_NAMES, setupsOf, shiftBetween, startProbe, statusLine, waitFor, waitForGame, waitForMove, worldAt } from './helpers.mjs';
import { expect, runScenario, scenario } from './runner.mjs';

async function canvasPixel(page, x, y) {
  return (await canvasRow(page, y))[x];
}

// Where the grid starts on a row left of the centre: the first pixel that is not black. It moves left
// as the player walks right.
async function gridLeftEdge(page, y) {
  const row = await canvasRow(page, y);
  return row.findIndex((pixel) => !isColour(pixel, C.BLACK));
}

// --- Scenarios

scenario('page', { budget: 280 }, 'title, cursor, first frame and marker size, D and the keypad with and without Num Lock, Escape, then Restart moves again', scenarioPage);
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

scenario('lost', { budget: 280 }, 'a world with a stronger enemy next to the start (found with the web\'s world printer) ends by itself', scenarioLost);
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

scenario('settings', { budget: 280 }, 'the default settings, the loader\'s clamping of the form\'s values, restart, reload, defaults; the README\'s screenshot', scenarioSettings);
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
    for (const [i, name] of SETTING_NAMES.entries()) {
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

scenario('focus', { budget: 280 }, 'held keys are let go when the page or the canvas loses focus', scenarioFocus);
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

// Compares the probe page's frame of each scene with the native renderer's.
scenario('pixels', { budget: 280 }, 'the GL layer against the native renderer on the same world states; one draw call a frame', scenarioPixels);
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

scenario('restart', { budget: 280 }, 'Restart without a reload makes the first start\'s world, D moves; at the window\'s new shape', scenarioRestart);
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

await runScenario();
