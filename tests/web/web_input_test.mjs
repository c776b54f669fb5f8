// The browser tests of the other ways to play and of the window's shape, in headless Chromium: pads,
// fingers on a phone, and the picture at other shapes and pixel ratios.
// Usage: node web_input_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page, the world printer and the
// native reference.
import path from 'node:path';
import { C, canvasBox, env, expectStill, findWorld, focusElsewhereAndBack, frames, heightsFirst, isColour, KEY_D, launch, lit, markerSize, newPage, openGame, openStartWorld, PHONE, phonePage, pixelsPerUnit, serve, setupsOf, startProbe, statusLine, waitFor, waitForMove, worldAt } from './helpers.mjs';
import { decodePng } from './png.mjs';
import { expect, runScenario, scenario } from './runner.mjs';

async function screenshot(page) {
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  return decodePng(Buffer.from(data, 'base64'));
}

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

scenario('touch', { budget: 280 }, 'a phone (390x844 at ratio 3): finger steering, lift, cancel, two fingers, the panel; pinch and double tap; the README\'s phone screenshot', scenarioTouch);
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

scenario('gamepad', { budget: 280 }, 'pads (d-pad, stick, diagonal, two pads, no standard mapping, unplugging, a ninth pad, the focus); Back leaves full screen and ends the game', scenarioGamepad);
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
  // Back to about where the game started, with the pad's d-pad down, then left, so that the walks to
  // the right stay on the screen's grid (a diagonal move into the grid's edge is refused whole). Down
  // first: a busy machine lets the diagonal walk on into row 1, whose cells left of it may be wall,
  // while row 0 is floor all the way back.
  const start = await worldAt(page, probe);
  const backHome = async () => {
    await set(0, [PAD.DOWN]);
    await waitForMove(page, probe, start, 'the d-pad down', (s) => s.up < 20);
    await set(0, [PAD.LEFT]);
    await waitForMove(page, probe, start, 'the d-pad left', (s) => s.right < 20);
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
  // Three walks to the right came before and three follow: on a busy machine each can run on well
  // past its 5 pixels, and six in a row could take the player to the end of its row.
  await backHome();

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
  // The d-pad's right and Back first pressed while another tab has the window: back on the game, both
  // wait, as what was held through the loss does. The player stays and the game goes on until each is
  // let go and pressed again.
  const other = await browser.newPage();
  await other.bringToFront();
  await page.evaluate(() => new Promise((resolve) => {
    if (!document.hasFocus()) resolve(); else window.addEventListener('blur', resolve, { once: true });
  }));
  await set(0, [PAD.RIGHT, PAD.BACK]);
  await page.bringToFront();
  await page.focus('#canvas');
  await expectStill(page, probe, 'the d-pad right and Back pressed while the page was away');
  expect((await state()) === 'playing', 'Back pressed while the page was away ended the game once it was back');
  await set(0);
  await padWalks('the d-pad pressed again after the return', 0, [PAD.RIGHT], [0, 0], right);
  await set(0);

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
scenario('deadzone', { budget: 280 }, 'a finger just inside the dead zone stays, just outside walks, at viewing distances 3 and 20', scenarioDeadZone);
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

scenario('shape', { budget: 560 }, 'the phone turned after the start (square cells, black bars); pixel ratios 1, 1.5 and 2', scenarioShape);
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

await runScenario();
