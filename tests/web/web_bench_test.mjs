// The browser tests of speed: the game's pace, its pictures at a fast display's every refresh, and the GL
// layer's frame times (a benchmark).
// Usage: node web_bench_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page, the probe page, the world
// printer and the native reference.
import { env, findWorld, frames, heightsFirst, KEY_D, launch, newPage, openGame, openProbe, serve, setupsOf, shiftBetween, startProbe, worldAt } from './helpers.mjs';
import { expect, runScenario, scenario, sleep } from './runner.mjs';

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
scenario('pace', { budget: 280, alone: true }, 'the player walks as far a second without a frame-rate limit as at the normal rate', scenarioPace);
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

// Installed before the page's scripts: requestAnimationFrame driven at HZ on the grid of 1/HZ s of
// performance.now, as a display of that rate drives it, and after each animation frame in which the
// game drew (a clear), the column of the canvas's centre row where the floor begins, read before the
// browser presents it: window.quorvaleShown holds [tick, edge] for each picture drawn.
const DRIVEN_ANIMATION_FRAMES = (hz) => `(() => {
  const period = 1000 / ${hz};
  let waiting = [];
  let cleared = false;
  const clear = WebGLRenderingContext.prototype.clear;
  WebGLRenderingContext.prototype.clear = function (mask) { cleared = true; return clear.call(this, mask); };
  window.quorvaleShown = [];
  window.requestAnimationFrame = (callback) => { waiting.push(callback); return waiting.length; };
  window.cancelAnimationFrame = () => {};
  const beat = () => {
    const now = performance.now();
    const tick = Math.floor(now / period) + 1;
    setTimeout(() => {
      const callbacks = waiting;
      waiting = [];
      cleared = false;
      for (const callback of callbacks) callback(tick * period);
      const canvas = document.getElementById('canvas');
      if (cleared && canvas) {
        const gl = canvas.getContext('webgl');
        const row = new Uint8Array(canvas.width * 4);
        gl.readPixels(0, canvas.height >> 1, canvas.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, row);
        let edge = 0;
        while (edge < canvas.width && row[edge * 4] < 50) edge++;
        window.quorvaleShown.push([tick, edge]);
      }
      beat();
    }, tick * period - now);
  };
  beat();
})();`;

// Animation frames at 144 a second, as a 144 Hz screen gives them: while D walks, a picture at nearly
// every one, each further on by an even step per refresh, the game frames still 60 a second. The floor
// of the bottom row at ZOOM 1 begins at the grid's left edge, which at speed 20 moves left 2.5 pixels
// a refresh on the small canvas (small, so that a busy machine's software GL draws it in a refresh).
scenario('refresh_144', { budget: 200, alone: true }, 'animation frames at 144 a second: a new, evenly advanced picture at nearly every one while D walks, 60 game frames a second', scenarioRefresh);
async function scenarioRefresh() {
  const hz = 144;
  const setup = corridorWorld().split('\n').map((line, i) => ({ 2: '1', 4: '20' })[i] ?? line).join('\n');
  const browser = await launch();
  const page = await newPage(browser, 400, 250);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: DRIVEN_ANIMATION_FRAMES(hz) });
  await openGame(page, await serve(env('QUORVALE_WEB_PAGE')), setup);
  await frames(page, 10);
  const first = await page.evaluate(() => window.quorvaleShown.length);
  await page.keyboard.down(KEY_D);
  await sleep(600);
  const shown = await page.evaluate((from) => window.quorvaleShown.slice(from), first);
  await page.keyboard.up(KEY_D);
  await browser.close();
  // From the first picture that moved to the last before the edge left the canvas.
  const start = shown.findIndex((picture, i) => i > 0 && picture[1] < shown[i - 1][1]);
  let end = shown.length - 1;
  while (end > start && shown[end][1] === 0) end--;
  expect(start > 0 && end - start > 20, `too few moving pictures to judge: ${JSON.stringify(shown.slice(0, 40))}`);
  const steps = [];
  let refreshes = 0;
  for (let i = start + 1; i <= end; i++) {
    const ticks = Math.max(1, shown[i][0] - shown[i - 1][0]);
    refreshes += ticks;
    steps.push((shown[i - 1][1] - shown[i][1]) / ticks);
  }
  const seconds = (shown[end][0] - shown[start][0]) / hz;
  const mean = steps.reduce((a, b) => a + b, 0) / steps.length;
  const cv = Math.sqrt(steps.reduce((a, b) => a + (b - mean) ** 2, 0) / steps.length) / mean;
  const pictures = (end - start) / seconds;
  const fresh = (100 * steps.filter((step) => step > 0).length) / refreshes;
  // The distance walked in game frames: a step is 0.001 world units a point of speed, and at ZOOM 1
  // the canvas's half height shows tan 22.5 degrees of a world unit.
  const pixelsPerFrame = 0.001 * 20 * (125 / Math.tan(Math.PI / 8));
  const rules = (shown[start][1] - shown[end][1]) / pixelsPerFrame / seconds;
  const figures = `${pictures.toFixed(1)} pictures a second, ${fresh.toFixed(0)} % of refreshes at a new position, variation of the step ${cv.toFixed(3)}, ${rules.toFixed(1)} game frames a second`;
  console.log(`      at ${hz} animation frames a second over ${(seconds * 1000).toFixed(0)} ms of D: ${figures}`);
  expect(pictures > 100, `${figures}: not over 100 pictures a second`);
  expect(cv < 0.5, `${figures}: the motion is uneven`);
  expect(rules >= 45 && rules <= 66, `${figures}: not 45 to 66 game frames a second`);
}

scenario('bench', { budget: 150, benchmark: true }, 'frame times at 1920x1080 of the limit and of all-floor, generated and checkerboard worlds, in blocks and cell by cell', scenarioBench);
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

await runScenario();
