// The browser tests of the page's weight and calm (headless Chromium, through tests/web/helpers.mjs).
// Usage: node web_page_test.mjs SCENARIO | list [--describe]
// The environment (set by tests/web/CMakeLists.txt) names the built pages and the native reference.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { env, frames, KEY_D, launch, newPage, openGame, openStartWorld, PHONE, serve, waitForGame } from './helpers.mjs';
import { expect, runScenario, scenario } from './runner.mjs';

const BUDGET = 30000;

scenario('sizes', { budget: 280 }, "the page's five files and the download page's four, gzip -9, each at most 30,000 bytes summed", scenarioSizes);
function scenarioSizes() {
  const pages = [
    ['page', env('QUORVALE_WEB_PAGE'), ['index.html', 'page.css', 'page.js', 'quorvale.js', 'quorvale.wasm']],
    ['download page', env('QUORVALE_WEB_DOWNLOAD'), ['index.html', 'page.css', 'page.js', 'quorvale.js']],
  ];
  for (const [what, folder, files] of pages) {
    let total = 0;
    const sizes = files.map((name) => {
      const bytes = readFileSync(path.join(folder, name));
      const gzipped = gzipSync(bytes, { level: 9 }).length;
      total += gzipped;
      return `${name} ${bytes.length} (${gzipped})`;
    });
    console.log(`${what}: ${total} bytes gzipped: ${sizes.join(', ')}`);
    expect(total <= BUDGET, `the ${what} is ${total} bytes gzipped, over ${BUDGET}`);
  }
}

// Sums the layout shifts the page reports (none that follow input count, as the browser's own measure
// has it), from the document's start.
const SHIFTS = `(() => {
  window.quorvaleShift = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.quorvaleShift += entry.value;
  }).observe({ type: 'layout-shift', buffered: true });
})();`;

const DESKTOP = { width: 1350, height: 940, deviceScaleFactor: 1 };

scenario('steady', { budget: 280 }, 'nothing moves while the page loads: layout shifts below 0.01 on a phone, a desktop window and the download page', scenarioSteady);
async function scenarioSteady() {
  const browser = await launch();
  const served = await serve(env('QUORVALE_WEB_PAGE'));
  const download = pathToFileURL(path.join(env('QUORVALE_WEB_DOWNLOAD'), 'index.html')).href;
  for (const [what, url, metrics] of [['a phone', served, PHONE], ['a desktop', served, DESKTOP], ['the download page', download, DESKTOP]]) {
    const page = await browser.newPage();
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await page.setViewport(metrics);
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: SHIFTS });
    await page.goto(url);
    await waitForGame(page);
    await frames(page, 5);
    const shift = await page.evaluate(() => window.quorvaleShift);
    expect(shift < 0.01, `on ${what} the page shifted by ${shift.toFixed(4)} while it loaded`);
    // The observer sees a shift where there is one: the canvas moved by the test.
    await page.evaluate(() => { document.getElementById('canvas').style.top = '200px'; });
    await frames(page, 3);
    const moved = await page.evaluate(() => window.quorvaleShift);
    expect(moved > shift + 0.01, `on ${what} the canvas moved by the test counted only ${(moved - shift).toFixed(4)}`);
    console.log(`${what}: layout shift ${shift.toFixed(4)} while loading`);
  }
}

// Counts the WebGL draws of every context of the page, and logs them in order with the game frames
// the page counts (data-frames, changed just after each animation frame's draw) and the keys pressed.
const DRAWS = `(() => {
  window.quorvaleLog = [];
  const draw = WebGLRenderingContext.prototype.drawArrays;
  WebGLRenderingContext.prototype.drawArrays = function (...args) {
    window.quorvaleLog.push('draw');
    return draw.apply(this, args);
  };
  window.addEventListener('keydown', () => window.quorvaleLog.push('key'), true);
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => window.quorvaleLog.push('frames')).observe(document.getElementById('game'),
      { attributes: true, attributeFilter: ['data-frames'] });
  });
})();`;

scenario('still', { budget: 280 }, "a still player's page sends WebGL no draw after the first picture; D's first game frame sends one", scenarioStill);
async function scenarioStill() {
  const browser = await launch();
  const page = await newPage(browser, 800, 500);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: DRAWS });
  await openGame(page, await serve(env('QUORVALE_WEB_PAGE')), openStartWorld());
  await frames(page, 3);
  // The first picture is on the canvas: from here on, a still player's frames are the same picture.
  const first = await page.evaluate(() => window.quorvaleLog.length);
  await frames(page, 60);
  const still = await page.evaluate((from) => window.quorvaleLog.slice(from), first);
  const stillDraws = still.filter((entry) => entry === 'draw').length;
  const stillFrames = still.filter((entry) => entry === 'frames').length;
  expect(stillFrames > 0 && stillDraws === 0, `a still player's page sent ${stillDraws} draws in ${stillFrames} animation frames that ran game frames`);

  await page.keyboard.down(KEY_D);
  await frames(page, 3);
  await page.keyboard.up(KEY_D);
  const log = await page.evaluate((from) => window.quorvaleLog.slice(from), first);
  const key = log.indexOf('key');
  const ran = log.indexOf('frames', key);
  expect(key >= 0 && ran > key, `no game frame ran after D: ${log.slice(key).join(' ')}`);
  const before = log.slice(key, ran);
  expect(before.includes('draw'), `the animation frame of D's first game frame sent no draw: ${log.slice(key, ran + 3).join(' ')}`);
  console.log(`still: no draw in ${stillFrames} animation frames with game frames; D's first game frame drawn at once`);
}

await runScenario();
