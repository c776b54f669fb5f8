// The browser tests of full screen and Escape: headless Chromium, then a headed Chromium and Firefox
// ESR (through its Marionette protocol, firefox.mjs) under Xvfb (xserver.mjs) for a real X key or a
// second browser engine.
// Usage: node web_escape_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page and the native reference.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { launch as launchChromium } from './cdp.mjs';
import { FirefoxPage, freePort, Marionette } from './firefox.mjs';
import { C, canvasBox, env, expectColour, expectFilling, expectStill, frames, K, KEY_D, KEY_ESCAPE, launch, newPage, openGame, openStartWorld, restartGame, serve, startProbe, statusLine, waitFor, waitForMove, worldAt } from './helpers.mjs';
import { cleanups, expect, runScenario, scenario, scaled, sleep, temporary } from './runner.mjs';
import { startX, xdotool } from './xserver.mjs';

scenario('fullscreen', { budget: 280 }, 'the Full screen button, a game going on in it, Restart filling it, Escape twice, decided by the browser\'s state', scenarioFullscreen);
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

// Escape in full screen as a player presses it: a real key from the X server to a headed Chromium.
scenario('escape', { budget: 280 }, 'a headed Chromium under Xvfb: a real Escape leaves full screen, the next ends the game', scenarioEscape);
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

// The main page's scenario in Firefox ESR, headed (headless Firefox has no WebGL here): the first
// frame, D moves, Escape ends the game.
scenario('firefox', { budget: 280 }, 'Firefox ESR headed under Xvfb: the first frame, D moves, Escape ends the game', scenarioFirefox);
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
  const deadline = Date.now() + scaled(60000);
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

await runScenario();
