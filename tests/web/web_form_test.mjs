// The browser tests of the settings form (headless Chromium, through tests/web/helpers.mjs): what a
// player types, what the browser keeps, and a browser that keeps nothing.
// Usage: node web_form_test.mjs SCENARIO | list [--describe]: each scenario is declared with its
// budget and what it shows on the line above its function.
// The environment (set by tests/web/CMakeLists.txt) names the built page, the native reference (for the
// colours and the view) and the desktop's world printer.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { env, facts, gamesStarted, launch, newPage, serve, SETTING_NAMES, waitFor } from './helpers.mjs';
import { expect, runScenario, scenario, temporary } from './runner.mjs';

const FIELDS = SETTING_NAMES;
const DEFAULTS = (facts.settings || []).map((setting) => String(setting.default));
const W = 800;
const H = 500;

async function openPage(initScript) {
  const browser = await launch();
  const url = await serve(env('QUORVALE_WEB_PAGE'));
  const page = await newPage(browser, W, H);
  if (initScript) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: initScript });
  return { page, url };
}

// Waits for the games-th game to play and to have drawn a few frames.
async function waitForGame(page, games) {
  await waitFor(page, `game ${games} to start`, (n) => {
    const game = document.getElementById('game');
    return game.dataset.state === 'playing' && Number(game.dataset.games) >= n;
  }, games);
  const from = await page.evaluate(() => Number(document.getElementById('game').dataset.frames || 0));
  await waitFor(page, 'its frames', (n) => Number(document.getElementById('game').dataset.frames || 0) >= n + 3, from);
}

// What the page shows: the form, the lines beside the fields, the status line and the settings in use.
const shown = (page) => page.evaluate((fields) => ({
  form: fields.map((name) => document.getElementById(name).value),
  lines: fields.map((name) => document.getElementById(`${name}-line`).textContent),
  refused: fields.filter((name) => document.getElementById(name).getAttribute('aria-invalid') === 'true'),
  status: document.getElementById('status').textContent,
  inUse: document.getElementById('game').dataset.settings,
  saved: (() => {
    try { return localStorage.getItem('quorvale.setup'); } catch { return 'no storage'; }
  })(),
}), FIELDS);

// Fills the form with values (the defaults where none is given), the one in field typed with real keys.
async function typeInto(page, values, field, typed) {
  await page.evaluate((fields, given) => {
    fields.forEach((name, i) => { document.getElementById(name).value = given[i]; });
  }, FIELDS, values);
  await page.click(`#${field}`, { clickCount: 3 });
  await page.keyboard.press({ key: 'Backspace', code: 'Backspace', keyCode: 8 });
  if (typed) await page.keyboard.type(typed);
}

// Restart with the form as it stands; resolves with whether a new game started.
async function restart(page) {
  const before = await gamesStarted(page);
  await page.click('#restart');
  // A refused form starts nothing: the page's frames go on counting in the same game meanwhile.
  const from = await page.evaluate(() => Number(document.getElementById('game').dataset.frames || 0));
  await waitFor(page, 'a new game or the old one going on', (n, frames) => {
    const game = document.getElementById('game');
    return Number(game.dataset.games) > n || (game.dataset.state === 'playing' && Number(game.dataset.frames) >= frames + 10);
  }, before, from);
  if (await gamesStarted(page) === before) return false;
  await waitForGame(page, before + 1);
  return true;
}

// The centre pixel of the canvas, and the width of the run of its colour through it (the marker's).
const centreRun = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl');
  const row = new Uint8Array(canvas.width * 4);
  gl.readPixels(0, canvas.height >> 1, canvas.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, row);
  const cx = canvas.width >> 1;
  const same = (x) => [0, 1, 2].every((c) => row[x * 4 + c] === row[cx * 4 + c]);
  let left = cx;
  let right = cx;
  while (left > 0 && same(left - 1)) left--;
  while (right < canvas.width - 1 && same(right + 1)) right++;
  return { lit: row[cx * 4] + row[cx * 4 + 1] + row[cx * 4 + 2] > 0, width: right - left + 1 };
});
const markerWidth = (zoom) => 0.1 * H / 2 / (Math.tan((facts.fieldOfView / 360) * Math.PI) * zoom);

const NINES = '9'.repeat(30);
const REFUSED = 'a whole number, for example ';

scenario('typed', { budget: 280 }, 'the form\'s names, labels, limits and defaults are the world tool\'s table; typed values: each refused with its line and no new game, or played with the line the README\'s words give', scenarioTyped);
async function scenarioTyped() {
  const { page, url } = await openPage();
  await page.goto(url);
  await waitForGame(page, 1);
  let now = await shown(page);
  expect(now.form.join(' ') === DEFAULTS.join(' ') && now.inUse === DEFAULTS.join(' '),
    `a first visit shows ${now.form.join(' ')} and plays ${now.inUse}`);
  expect(now.lines.join('|') === '0 to 250|0 to 250|1 to 100|0 to 50|10 is usual',
    `the limits beside the fields are ${now.lines.join('|')}`);
  // The form is the table as the desktop's program holds it: names, labels, limits and defaults.
  const table = JSON.parse(execFileSync(env('QUORVALE_WORLD'), ['facts'], { encoding: 'utf8' })).settings;
  const form = await page.evaluate(() => Array.from(document.querySelectorAll('#settings input')).map((input) => ({
    name: input.id, label: document.querySelector(`label[for="${input.id}"]`).textContent, value: input.value,
    limits: document.getElementById(`${input.id}-line`).textContent,
  })));
  const expected = table.map((row) => ({ name: row.name, label: row.label, value: String(row.default),
    limits: row.range === 'none' ? `${row.default} is usual` : `${row.low} to ${row.high}` }));
  expect(JSON.stringify(form) === JSON.stringify(expected),
    `the form is ${JSON.stringify(form)}, the world tool's table ${JSON.stringify(expected)}`);

  // field, what is typed, and then either refused, or the settings in use, the field's line and a
  // part of the status line (what the game makes of it).
  const cases = [
    { field: 'X_SIZE', typed: 'abc', refused: true },
    { field: 'X_SIZE', typed: '', refused: true },
    { field: 'Y_SIZE', typed: '-', refused: true },
    { field: 'ZOOM', typed: '2.75', refused: true },
    { field: 'X_SIZE', typed: '1e5', refused: true },
    { field: 'ZOOM', typed: '-5', inUse: '50 28 -5 20 10', line: '1 to 100: outside 1 to 100 the picture is black',
      status: 'The viewing distance -5 is outside 1 to 100, so the picture is black.', black: true },
    { field: 'ZOOM', typed: '0', inUse: '50 28 0 20 10', line: '1 to 100: outside 1 to 100 the picture is black',
      status: 'The viewing distance 0 is outside', black: true },
    { field: 'ZOOM', typed: '101', inUse: '50 28 101 20 10', line: '1 to 100: outside 1 to 100 the picture is black',
      status: 'The viewing distance 101 is outside', black: true },
    { field: 'ZOOM', typed: '100', inUse: '50 28 100 20 10', line: '1 to 100', status: 'Move with W A S D' },
    { field: 'X_SIZE', typed: '0', inUse: '0 28 3 0 10', line: '0 to 250', status: 'The grid width is 0, so there is no world' },
    { field: 'Y_SIZE', typed: '-5', inUse: '50 0 3 0 10', line: '0 to 250: negative ones give 0',
      status: 'The grid height is 0, so there is no world' },
    { field: 'X_SIZE', typed: '250', inUse: '250 28 3 20 10', line: '0 to 250', status: 'Move with W A S D' },
    { field: 'X_SIZE', typed: '251', inUse: '250 28 3 20 10', line: '0 to 250: larger values give 250', status: 'Move with W A S D' },
    { field: 'NUMBER_ENTITIES', typed: '51', inUse: '50 28 3 50 10', line: '0 to 50: larger values give 50', status: 'Move with W A S D' },
    { field: 'PCSpeed', typed: '0', inUse: '50 28 3 20 0', line: '10 is usual: 0 leaves you unable to move',
      status: 'The speed is 0, so you cannot move.' },
    { field: 'PCSpeed', typed: '-5', inUse: '50 28 3 20 -5', line: '10 is usual: negative values reverse the movement keys',
      status: 'Move with W A S D' },
    // A step longer than the grid in every direction from the start cell: as still as 0.
    { field: 'PCSpeed', typed: '100000', inUse: '50 28 3 20 100000', line: '10 is usual',
      status: 'The speed is 100000, so you cannot move.' },
  ];
  const index = (field) => FIELDS.indexOf(field);
  for (const c of cases) {
    const what = `${c.field} typed as "${c.typed}"`;
    const before = await shown(page);
    await typeInto(page, DEFAULTS, c.field, c.typed);
    const started = await restart(page);
    now = await shown(page);
    const line = now.lines[index(c.field)];
    if (c.refused) {
      expect(!started, `${what}: a new game started with ${now.inUse}`);
      expect(line === REFUSED + DEFAULTS[index(c.field)] && now.refused.join() === c.field,
        `${what}: the line beside it is "${line}", the fields marked ${now.refused.join() || 'none'}`);
      expect(now.inUse === before.inUse, `${what}: the game plays ${now.inUse}, not the one before, ${before.inUse}`);
      expect(now.form.every((value, i) => i === index(c.field) || value === DEFAULTS[i]),
        `${what}: the other fields hold ${now.form.join(' ')}`);
      continue;
    }
    expect(started, `${what}: no new game started`);
    expect(now.inUse === c.inUse, `${what}: the game plays ${now.inUse}, not ${c.inUse}`);
    expect(line === c.line && now.refused.length === 0, `${what}: the line beside it is "${line}", not "${c.line}"`);
    expect(now.status.startsWith(c.status), `${what}: the status line says "${now.status}"`);
    expect(now.form[index(c.field)] === c.typed && now.saved === `${now.form.join('\n')}\n`,
      `${what}: the form keeps ${now.form[index(c.field)]} and the browser ${JSON.stringify(now.saved)}`);
    const centre = await centreRun(page);
    expect(centre.lit === !c.black, `${what}: the picture's centre is ${centre.lit ? 'lit' : 'black'}`);
  }

  // 30 nines in every field, and a speed just beyond an int: the page's game reads them as the
  // desktop's loader does, and the form and the browser keep them as typed.
  const typed = [NINES, NINES, NINES, NINES, '2147483648'];
  await page.evaluate((fields, values) => {
    fields.forEach((name, i) => { document.getElementById(name).value = values[i]; });
  }, FIELDS, typed);
  expect(await restart(page), '30 nines: no new game started');
  const folder = temporary('quorvale-form-');
  writeFileSync(path.join(folder, 'setup.txt'), `${typed.join('\n')}\n`);
  const desktop = execFileSync(env('QUORVALE_WORLD'), { cwd: folder, encoding: 'utf8' }).split('\n')[0].split(' ');
  now = await shown(page);
  const page5 = now.inUse.split(' ').map(Number);
  const desk5 = desktop.slice(1).map(Number);
  const agree = page5.length === 5 && desk5.length === 5 &&
    page5.every((value, i) => (i === 2 ? Math.abs(value - desk5[i]) <= 1e-5 * desk5[i] : value === desk5[i]));
  expect(agree, `30 nines: the page plays ${now.inUse}, the desktop ${desktop.join(' ')}`);
  expect(page5[2] === 2147483648, `30 nines: the page reports a viewing distance of ${page5[2]}`);
  await page.reload();
  await waitForGame(page, 1);
  now = await shown(page);
  expect(now.form.join(' ') === typed.join(' ') && now.saved === `${typed.join('\n')}\n`,
    `30 nines: after a reload the form holds ${now.form.join(' ')} and the browser ${JSON.stringify(now.saved)}`);
  expect(now.lines[0] === '0 to 250: larger values give 250' && now.lines[2] === '1 to 100: outside 1 to 100 the picture is black',
    `30 nines: after a reload the lines say ${now.lines.join('|')}`);
}

scenario('saved', { budget: 280 }, 'saved settings of garbage, empty, four million characters: the defaults, said once, nothing saved until a restart', scenarioSaved);
async function scenarioSaved() {
  const { page, url } = await openPage();
  await page.goto(url);
  await waitForGame(page, 1);
  for (const [what, text] of [['garbage', 'x\u0663\u0664\n12\nzoom\n'], ['an empty string', ''], ['four million characters', 'x'.repeat(4000000)]]) {
    await page.evaluate((t) => localStorage.setItem('quorvale.setup', t), text);
    await page.reload();
    await waitForGame(page, 1);
    let now = await shown(page);
    expect(now.inUse === DEFAULTS.join(' ') && now.form.join(' ') === DEFAULTS.join(' '),
      `saved ${what}: the game plays ${now.inUse}, the form shows ${now.form.join(' ')}`);
    expect(now.status.startsWith('The saved settings could not be read, so this game has the default ones;'),
      `saved ${what}: the status line says "${now.status}"`);
    expect(now.saved === text, `saved ${what}: the browser now keeps ${JSON.stringify(String(now.saved).slice(0, 40))}`);
    const centre = await centreRun(page);
    expect(centre.lit, `saved ${what}: the picture's centre is black`);
    // Said once: the next game (the player's own settings) no longer says it, and they are saved.
    await typeInto(page, DEFAULTS, 'ZOOM', '6');
    expect(await restart(page), `saved ${what}: Restart started no game`);
    now = await shown(page);
    expect(now.inUse === '50 28 6 20 10' && now.saved === '50\n28\n6\n20\n10\n' && now.status.startsWith('Move with'),
      `saved ${what}, then zoom 6: the game plays ${now.inUse}, the browser keeps ${JSON.stringify(now.saved)}, the status says "${now.status}"`);
  }
}

// Every call of the page's storage throws, as a browser that keeps nothing does.
const NO_STORAGE = `(() => {
  const refuse = () => { throw new DOMException('The storage is off.', 'SecurityError'); };
  for (const name of ['getItem', 'setItem', 'removeItem', 'clear', 'key']) Storage.prototype[name] = refuse;
})();`;

scenario('storage', { budget: 280 }, 'storage that throws on every call: the form\'s value plays, and the line says the browser will not keep it', scenarioStorage);
async function scenarioStorage() {
  const { page, url } = await openPage(NO_STORAGE);
  await page.goto(url);
  await waitForGame(page, 1);
  let now = await shown(page);
  expect(now.inUse === DEFAULTS.join(' ') && now.saved === 'no storage', `without storage the game plays ${now.inUse} (${now.saved})`);
  await typeInto(page, DEFAULTS, 'ZOOM', '6');
  expect(await restart(page), 'Restart with zoom 6 started no game');
  now = await shown(page);
  expect(now.inUse === '50 28 6 20 10' && now.form[2] === '6', `zoom 6: the game plays ${now.inUse}, the form shows ${now.form.join(' ')}`);
  expect(now.status.startsWith('This browser will not keep these settings for your next visit.'),
    `zoom 6: the status line says "${now.status}"`);
  const centre = await centreRun(page);
  expect(centre.lit && Math.abs(centre.width - markerWidth(6)) <= 1,
    `zoom 6: the marker is ${centre.width} pixels wide, not ${markerWidth(6).toFixed(1)}`);
  // Said once.
  await typeInto(page, DEFAULTS, 'ZOOM', '7');
  expect(await restart(page), 'Restart with zoom 7 started no game');
  now = await shown(page);
  expect(now.inUse === '50 28 7 20 10' && now.status.startsWith('Move with'),
    `zoom 7: the game plays ${now.inUse}, the status line says "${now.status}"`);
}

await runScenario();
