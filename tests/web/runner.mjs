// The scenario runner of the browser tests (tests/web/web_*_test.mjs, tests/release/web_zip.mjs): one
// scenario a run, named by the first argument, under its budget, with pass and fail lines, and the
// clean-ups the scenario registered run on any exit. Each scenario is declared on the line above its
// function (scenario); `list` prints those that are tests, one a line with its budget, for CMake to
// make a test of each, and `list --describe` adds what each shows.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// What a scenario leaves to undo (browsers, servers, processes, folders), undone last first when the
// run ends. What a scenario cut off by its budget registers later is undone at once.
let over = false;
const late = [];
class Cleanups extends Array {
  push(...added) {
    if (!over) return super.push(...added);
    for (const cleanup of added) late.push(Promise.resolve().then(cleanup).catch(() => { /* already gone */ }));
    return this.length;
  }
}
export const cleanups = new Cleanups();
export const temporary = (prefix) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), prefix));
  cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
};
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The factor the deadline of every wait is multiplied by: QUORVALE_TIME_SCALE, which quorvale_test
// hands each test (the one its budget was scaled by), 1 when a script is run by hand.
const timeScale = Number(process.env.QUORVALE_TIME_SCALE || 1);
if (!(timeScale > 0)) throw new Error(`QUORVALE_TIME_SCALE is '${process.env.QUORVALE_TIME_SCALE}': give a number such as 1, 2 or 1.5`);
// The scale in tenths, so that a budget is scaled as quorvale_test scales it (rounded up, in whole seconds).
const scaleTenths = Math.round(timeScale * 10);
// The deadline of a wait that takes ms at most on an ordinary machine, times the scale. A window that
// judges speed or stillness keeps its own length.
export const scaled = (ms) => Math.ceil(ms * timeScale);
// A failed check: its message alone is printed, where any other error shows its stack.
export class Failure extends Error {}
export const expect = (condition, message) => {
  if (!condition) throw new Failure(message);
};

// The seconds a run of a scenario with this budget has: QUORVALE_TEST_SECONDS under CTest (the budget
// as quorvale_test scaled it), the budget scaled when run by hand.
const deadlineOf = (budget) => Number(process.env.QUORVALE_TEST_SECONDS || Math.floor((budget * scaleTenths + 9) / 10));

// The scenarios, by name, in the order declared.
const declared = new Map();
const FORM = "scenario('NAME', { budget: SECONDS }, 'what it shows', scenarioName)";

// scenario(name, { budget, alone, benchmark }, purpose, run): declares the scenario run, written on the
// line above its function. budget is the seconds it needs on an ordinary machine: CMake reads it from
// `list` as its test's budget (tests/CMakeLists.txt, quorvale_scenarios), and run by hand it is the
// deadline, scaled as quorvale_test scales it. alone: it judges against the clock, so no other test
// runs beside it. benchmark: it judges nothing and is no test (left out of `list`). purpose: what it
// shows, in one line.
export function scenario(name, { budget, alone = false, benchmark = false } = {}, purpose, run) {
  declared.set(name, { budget, alone, benchmark, purpose, run });
}

// The declarations' faults, one line each: a scenario function of the file left undeclared, a budget
// that is no number of seconds, a purpose missing or on more than one line.
function faults() {
  const file = process.argv[1];
  const found = [];
  const runs = new Set([...declared.values()].map(({ run }) => run?.name));
  for (const [, name] of readFileSync(file, 'utf8').matchAll(/^\s*async function (scenario[A-Z]\w*)\(/gm)) {
    if (!runs.has(name)) found.push(`${file}: ${name} has no budget: write ${FORM} on the line above it`);
  }
  for (const [name, { budget, purpose, run }] of declared) {
    if (typeof run !== 'function') found.push(`${file}: scenario ${name} has no function`);
    else if (!Number.isInteger(budget) || budget < 1) found.push(`${file}: scenario ${name}: budget ${budget} is not a number of seconds (${FORM})`);
    else if (typeof purpose !== 'string' || !/\S/.test(purpose) || purpose.includes('\n')) found.push(`${file}: scenario ${name}: say in one line what it shows (${FORM})`);
  }
  return found;
}

async function undo() {
  for (const cleanup of [...cleanups].reverse()) {
    try { await cleanup(); } catch { /* already gone */ }
  }
}

// Runs the scenario process.argv[2] names and ends the process: exit code 0 passed, 1 failed (or a
// declaration at fault), 2 a wrong command line. usage: the arguments after the script's name, for the
// message; args: how many it needs. The scenario has its deadline (deadlineOf), and `list --describe`
// prints each one's with what it shows.
export async function runScenario(options) {
  process.exit(await run(options));
}

async function run({ usage = 'SCENARIO', args = 1 } = {}) {
  const found = faults();
  if (found.length) {
    for (const fault of found) console.error(`FAIL: ${fault}`);
    return 1;
  }
  const [name, option] = process.argv.slice(2);
  if (name === 'list') {
    for (const [listed, { budget, alone, benchmark, purpose }] of declared) {
      if (option === '--describe') {
        console.log(`${listed.padEnd(20)} ${String(deadlineOf(budget)).padStart(4)} s  ${(alone ? 'alone' : benchmark ? 'bench' : '').padEnd(5)}  ${purpose}`);
      } else if (!benchmark) {
        console.log(`${listed} ${budget}${alone ? ' alone' : ''}`);
      }
    }
    return 0;
  }
  if (!declared.has(name) || process.argv.length < 2 + args) {
    console.error(`usage: node ${path.basename(process.argv[1])} ${usage} | list [--describe], with SCENARIO one of ${[...declared.keys()].join('|')}`);
    return 2;
  }
  const { budget: seconds, run: scenarioRun } = declared.get(name);
  const deadline = deadlineOf(seconds);
  console.log(`      ${name}: ${deadline} s to run`);
  const budget = deadline * 1000;
  let timer;
  let outOfTime = false;
  const running = scenarioRun();
  try {
    await Promise.race([running, new Promise((_, reject) => {
      timer = setTimeout(() => {
        outOfTime = true;
        reject(new Failure('out of time'));
      }, budget);
    })]);
    console.log(`passed: ${name}`);
    return 0;
  } catch (error) {
    console.error(`FAIL (${name}): ${error instanceof Failure ? error.message : error.stack}`);
    return 1;
  } finally {
    clearTimeout(timer);
    over = true;
    await undo();
    if (outOfTime) {
      // The scenario goes on until its next step fails, and may yet start something (a browser being
      // launched writes its profile folder again): it gets a little while, then all is undone again,
      // and the process ends whatever it still waits for.
      await Promise.race([running.catch(() => { /* reported */ }), sleep(10000)]);
      await Promise.all(late);
      await undo();
    }
  }
}
