// The released browser game as players and hosts get it: the web ZIP unpacked into a temporary folder
// and played in Debian's headless Chromium, opened from disk or served under a strict policy.
// Usage: node web_zip.mjs SCENARIO ZIP | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The page's own tests are tests/web/web_*_test.mjs, whose runner (tests/web/runner.mjs) runs these too;
// this one needs only #canvas, and #game whose data-state is "playing" once a game runs.
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { CONTENT_SECURITY_POLICY as POLICY, serveFolder } from '../../scripts/web_serve.mjs';
import { launch as launchChromium } from '../web/cdp.mjs';
import { cleanups, expect, Failure, runScenario, scenario, scaled, sleep, temporary } from '../web/runner.mjs';

const KEY_D = { key: 'd', code: 'KeyD', keyCode: 68, text: 'd' };
const W = 800;
const H = 500;

const zip = process.argv[3];

function unpack() {
  const folder = temporary('quorvale-web-zip-');
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, folder]);
  expect(readdirSync(folder).includes('index.html'), `no index.html at the top of ${zip}: ${readdirSync(folder)}`);
  return folder;
}

async function openBrowser() {
  const browser = await launchChromium(process.env.QUORVALE_CHROMIUM || '/usr/bin/chromium', [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', `--user-data-dir=${temporary('quorvale-chromium-')}`]);
  cleanups.push(() => browser.close());
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 1 });
  // Installed before any of the page's own scripts run, and exempt from the page's policy.
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `window.quorvaleViolations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.quorvaleViolations.push(
        { directive: e.effectiveDirective, blocked: e.blockedURI, source: e.sourceFile, line: e.lineNumber,
          sample: e.sample, disposition: e.disposition }));`,
  });
  return page;
}

async function waitFor(page, what, predicate) {
  try {
    await page.waitForFunction(predicate, { timeout: scaled(30000), polling: 50 });
  } catch {
    throw new Failure(`timed out waiting for ${what} (status: ${await statusText(page)})`);
  }
}

const statusText = (page) => page.evaluate(() => document.getElementById('status')?.textContent).catch(() => '?');

// The canvas's size and its centre pixel (the player, once drawn).
const centre = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl');
  const pixel = new Uint8Array(4);
  gl.readPixels(canvas.width >> 1, canvas.height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  return { width: canvas.width, height: canvas.height, pixel: Array.from(pixel) };
});

// The first frame: the page says the game is playing (only then has the canvas the game's own WebGL
// context, which keeps its picture for reading) and the canvas centre (the player) is not black.
async function waitForGame(page) {
  await waitFor(page, 'the game to start', () => document.getElementById('game')?.dataset.state === 'playing');
  const deadline = Date.now() + scaled(30000);
  let seen = await centre(page);
  while (seen.pixel[0] + seen.pixel[1] + seen.pixel[2] === 0) {
    expect(Date.now() < deadline, `no first frame: the centre of the ${seen.width}x${seen.height} canvas is ${seen.pixel}`);
    await sleep(50);
    seen = await centre(page);
  }
}

// Where the picture starts on a row left of the centre: the first pixel that is not black. It moves left
// as the player walks right, up to a wall's edge too (the player starts in a cell's middle).
const leftEdge = (page, y) => page.evaluate((row) => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl');
  const pixels = new Uint8Array(canvas.width * 4);
  gl.readPixels(0, canvas.height - 1 - row, canvas.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  for (let x = 0; x < canvas.width; x++) if (pixels[4 * x] + pixels[4 * x + 1] + pixels[4 * x + 2] > 0) return x;
  return -1;
}, y);

async function play(page) {
  await waitForGame(page);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, rect: [r.left, r.top, r.width, r.height], inner: [innerWidth, innerHeight] };
  });
  expect(canvas.width === W && canvas.height === H && JSON.stringify(canvas.rect) === JSON.stringify([0, 0, W, H]),
    `the canvas is ${canvas.width}x${canvas.height} drawn at ${canvas.rect} in a ${canvas.inner} window`);
  // D held moves the picture left; the row is just above the player's marker.
  const row = (H >> 1) - 12;
  const before = await leftEdge(page, row);
  expect(before > 0, `no grid edge left of the player on row ${row} (${before})`);
  await page.keyboard.down(KEY_D);
  const deadline = Date.now() + scaled(20000);
  let now = before;
  while (now > before - 3 && Date.now() < deadline) {
    await sleep(50);
    now = await leftEdge(page, row);
  }
  await page.keyboard.up(KEY_D);
  expect(now <= before - 3, `holding D moved the grid from x ${before} to ${now}`);
  console.log(`ok    first frame on a ${W}x${H} canvas filling the window; D moved the grid ${before - now} pixels`);
}

scenario('file', { budget: 180 }, 'index.html opened from file://: the first frame, and D moves the player; no manifest, no worker', scenarioFile);
async function scenarioFile() {
  const folder = unpack();
  const page = await openBrowser();
  await page.goto(pathToFileURL(path.join(folder, 'index.html')).href);
  await play(page);
  // Browsers have no service worker for file://, and Chromium refuses a manifest there.
  const app = await page.evaluate(async () => ({
    manifest: document.querySelectorAll('link[rel=manifest]').length,
    workers: navigator.serviceWorker ? (await navigator.serviceWorker.getRegistrations().catch(() => [])).length : 0,
  }));
  expect(app.manifest === 0 && app.workers === 0, `from file://: ${JSON.stringify(app)}`);
  console.log('ok    no manifest link and no service worker from file://');
}

scenario('csp', { budget: 180 }, 'served under a strict Content-Security-Policy: nothing refused; the canvas fills the window, D moves; manifest and worker work', scenarioCsp);
async function scenarioCsp() {
  const folder = unpack();
  const server = await serveFolder(folder, 0);
  cleanups.push(() => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  }));
  const page = await openBrowser();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  console.log(`      Content-Security-Policy: ${POLICY}`);
  await play(page);
  // The app: its manifest as Chromium reads it, and the worker in control with every file kept.
  await waitFor(page, 'the service worker to take the page over', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(navigator.serviceWorker.controller && registration?.active?.state === 'activated' &&
      (await caches.keys()).some((name) => name.startsWith('quorvale-')));
  });
  const { errors } = await page.send('Page.getAppManifest');
  expect(errors.length === 0, `the manifest: ${JSON.stringify(errors)}`);
  console.log('ok    the manifest reads without error; the service worker controls the page');
  const violations = await page.evaluate(() => window.quorvaleViolations);
  for (const v of violations) console.log(`      REFUSED: ${JSON.stringify(v)}`);
  expect(violations.length === 0, `the policy refused ${violations.length} things (REFUSED above)`);
  console.log('ok    no securitypolicyviolation event');
}

await runScenario({ usage: 'SCENARIO ZIP', args: 2 });
