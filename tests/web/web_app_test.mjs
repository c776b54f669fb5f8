// The browser tests of the page as it is served, saved and installed, in headless Chromium: the web
// command, frames, file://, missing files, the web app, offline play, compression and updates.
// Usage: node web_app_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page, the downloadable page, the
// world printer and the native reference.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, cpSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { CONTENT_SECURITY_POLICY, serveFolder } from '../../scripts/web_serve.mjs';
import { env, expectStill, facts, formValues, frames, KEY_D, launch, newPage, openGame, openStartWorld, PHONE, phonePage, restartGame, serve, startProbe, statusLine, waitFor, waitForGame, waitForMove, worldAt } from './helpers.mjs';
import { cleanups, expect, Failure, runScenario, scenario, scaled, sleep, temporary } from './runner.mjs';

scenario('command', { budget: 850 }, 'scripts/web.sh, in a build folder of its own from scratch, builds and serves the page and says where', scenarioCommand);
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
  const deadline = Date.now() + scaled(800000);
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

scenario('embed', { budget: 280 }, 'the game in a cross-site frame: keys go to it only after a click or a touch', scenarioEmbed);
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
    // The game's frame runs in a process of its own, so the focus reaches it a moment after the
    // click: a key pressed before then still goes to the portal, and a busy machine makes that moment long.
    const given = name === 'plain.html' ? 'click' : 'touch';
    await waitFor(frame, `the game in ${name} to have the keyboard after a ${given} on it`, () => document.hasFocus());
    const from = await worldAt(frame, probe);
    await page.keyboard.down(KEY_D);
    await waitForMove(frame, probe, from, `D after a ${given} on the game in ${name}`,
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

scenario('download', { budget: 280 }, 'the downloadable page from file:// (no manifest, no worker, nothing reported); both pages free of inline script and style', scenarioDownload);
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

scenario('missing', { budget: 280 }, 'a page without quorvale.wasm or quorvale.js says so', scenarioMissing);
async function scenarioMissing() {
  const browser = await launch();
  for (const missing of ['quorvale.wasm', 'quorvale.js']) {
    const folder = temporary('quorvale-missing-');
    const page = env('QUORVALE_WEB_PAGE');
    for (const name of readdirSync(page)) if (name !== missing) copyFileSync(path.join(page, name), path.join(folder, name));
    const tab = await newPage(browser, 800, 500);
    await tab.goto(await serve(folder));
    try {
      await tab.waitForFunction(() => document.getElementById('game').dataset.state === 'failed', { timeout: scaled(60000), polling: 50 });
    } catch {
      throw new Failure(`without ${missing} the status line still says "${await statusLine(tab)}" after ${scaled(60000) / 1000} s`);
    }
    const line = await statusLine(tab);
    expect(/could not be loaded/.test(line) && !line.includes('\n'), `without ${missing} the status line says "${line}"`);
  }
}

// --- The web app: manifest, icons, service worker, offline, updates, Restart while loading

async function waitLong(page, what, predicate, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: scaled(90000), polling: 100 }, ...args);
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
scenario('app', { budget: 280 }, 'both pages served: no error on the first visit, the manifest, installable, the icons, the panel inside a phone\'s safe area', scenarioApp);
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
scenario('offline', { budget: 280 }, 'after one visit the game plays with the server gone; program files lost on the way: the line says so', scenarioOffline);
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

// The server compresses as a static host does: Brotli or gzip for a request that takes it (the build's
// bytes once decoded), the file as it is for one that does not, Vary on both. Chromium gets the page
// compressed and plays it, its first paint waits for page.css alone, and its worker keeps the decoded
// files without the compression's headers.
scenario('served', { budget: 280 }, 'the server sends Brotli or gzip for a request that takes it, the file as it is otherwise; the worker keeps them decoded', scenarioServed);
async function scenarioServed() {
  const folder = env('QUORVALE_WEB_PAGE');
  const url = await serve(folder);
  const accepts = [
    ['gzip, deflate, br, zstd', 'br'], ['br', 'br'], ['gzip;q=0.5, br', 'br'], ['gzip', 'gzip'], ['*', 'gzip'],
    ['br;q=0, gzip', 'gzip'], ['br;q=0.5, gzip', 'gzip'], ['br;q=0, *', 'gzip'],
    [undefined, undefined], ['identity', undefined], ['gzip;q=0, deflate', undefined], ['br;q=0', undefined],
  ];
  const decode = { br: brotliDecompressSync, gzip: gunzipSync };
  for (const file of ['index.html', 'page.js', 'quorvale.js', 'quorvale.wasm']) {
    const built = readFileSync(path.join(folder, file));
    for (const [accept, coding] of accepts) {
      const { headers, body } = await getRaw(url, file === 'index.html' ? '' : file, accept);
      const what = `${file} asked with Accept-Encoding ${accept === undefined ? '(none)' : `"${accept}"`}`;
      expect(headers['content-encoding'] === coding,
        `${what} came with Content-Encoding ${headers['content-encoding']}`);
      expect(/(^|,)\s*accept-encoding\s*(,|$)/i.test(headers.vary || ''), `${what} came with Vary ${headers.vary}`);
      expect(Number(headers['content-length']) === body.length, `${what}: Content-Length ${headers['content-length']}, ${body.length} bytes`);
      const decoded = coding ? decode[coding](body) : body;
      expect(decoded.equals(built), `${what}: ${decoded.length} bytes${coding ? ' decoded' : ''}, not the build's ${built.length}`);
      if (coding) expect(body.length < built.length * 0.6, `${what}: ${body.length} bytes in ${coding} of ${built.length}`);
    }
  }

  const browser = await launch();
  const page = await newPage(browser, 800, 500);
  const setup = openStartWorld();
  // The worker may take over between the page and its program (openGame reloads the page), and what it
  // answers from its cache says nothing of the wire: the page's own requests go to the server.
  await page.send('Network.enable');
  await page.send('Network.setBypassServiceWorker', { bypass: true });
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
    const timer = setTimeout(() => { waiting.delete(wait); reject(new Failure(`timed out waiting for ${what}`)); }, scaled(90000));
    waiting.add(wait);
    check();
  });
  return { versions, until };
}

// Release A served and visited (page one stays open); release B uploaded file by file: with B's page and
// worker up and A's other files still there, a second page plays all of A, nothing is reported, and B's
// worker keeps no cache; the upload done, the second page gets all of B within two loads, never a mix;
// page one's Restart still plays A; A's cache goes once no page uses it.
scenario('update', { budget: 280 }, 'a second release in the same place: all of it within two loads, never a mix; the old cache goes once no page uses it', scenarioUpdate);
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
scenario('loading', { budget: 280 }, 'Restart while quorvale.js, then quorvale.wasm, is held back: one game, with the new settings', scenarioLoading);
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
    const deadline = Date.now() + scaled(20000);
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

await runScenario();
