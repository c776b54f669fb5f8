// The scenario runner of the browser tests (tests/web/web_*_test.mjs, tests/release/web_zip.mjs): one
// scenario a run, named by the first argument, under a time budget, with pass and fail lines, and
// the clean-ups the scenario registered run on any exit; `list` prints the scenarios that are tests,
// one a line, for CMake to make a test of each.
import { mkdtempSync, rmSync } from 'node:fs';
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
// The deadline of a wait that takes ms at most on an ordinary machine, times the scale. A window that
// judges speed or stillness keeps its own length.
export const scaled = (ms) => Math.ceil(ms * timeScale);
// A failed check: its message alone is printed, where any other error shows its stack.
export class Failure extends Error {}
export const expect = (condition, message) => {
  if (!condition) throw new Failure(message);
};

// Runs the scenario process.argv[2] names and ends the process: exit code 0 passed, 1 failed, 2 a
// wrong command line. usage: the arguments after the script's name, for the message; args: how many it
// needs; benchmarks: scenarios that judge nothing, left out of `list`. The budget is
// QUORVALE_TEST_SECONDS, the budget quorvale_test hands it (150 s by default).
async function undo() {
  for (const cleanup of [...cleanups].reverse()) {
    try { await cleanup(); } catch { /* already gone */ }
  }
}

export async function runScenario(scenarios, options) {
  process.exit(await run(scenarios, options));
}

async function run(scenarios, { usage = 'SCENARIO', args = 1, benchmarks = [] } = {}) {
  const [scenario] = process.argv.slice(2);
  if (scenario === 'list') {
    for (const name of Object.keys(scenarios)) if (!benchmarks.includes(name)) console.log(name);
    return 0;
  }
  if (!Object.hasOwn(scenarios, scenario) || process.argv.length < 2 + args) {
    console.error(`usage: node ${path.basename(process.argv[1])} ${usage} | list, with SCENARIO one of ${Object.keys(scenarios).join('|')}`);
    return 2;
  }
  const budget = Number(process.env.QUORVALE_TEST_SECONDS || 150) * 1000;
  let timer;
  let outOfTime = false;
  const running = scenarios[scenario]();
  try {
    await Promise.race([running, new Promise((_, reject) => {
      timer = setTimeout(() => {
        outOfTime = true;
        reject(new Failure('out of time'));
      }, budget);
    })]);
    console.log(`passed: ${scenario}`);
    return 0;
  } catch (error) {
    console.error(`FAIL (${scenario}): ${error instanceof Failure ? error.message : error.stack}`);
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
