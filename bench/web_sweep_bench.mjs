// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped file's sweep in the page, in headless Chromium, with one sweep
// worker and with the browser's count of them, against the native command
// line on the same machine: the median of REPEATS runs each
// (click to drawn chart in the page; the whole process for the command line,
// which writes the same JSON and CSV as the page asks for),
// and one 1000-alfa sweep each.
// Usage: MODALSYNTH_CLI=build/bin/modalsynth-cli node bench/web_sweep_bench.mjs build-web [REPEATS]
// (run from web/ or with NODE_PATH=web/node_modules, so that playwright-core is found).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(path.join(root, 'web/package.json'))('playwright-core');
const [web, repeatsText] = process.argv.slice(2);
const repeats = Number(repeatsText ?? 5);
const cli = process.env.MODALSYNTH_CLI;
if (!web || !cli) {
  console.error('usage: MODALSYNTH_CLI=... node bench/web_sweep_bench.mjs WEB_BUILD_FOLDER [REPEATS]');
  process.exit(64);
}
const shipped = readFileSync(path.join(root, 'data/modalsynth.txt'), 'utf8');
const thousand = shipped.replace(/^alfa1=.*$/m, 'alfa1=5').replace(/^alfa2=.*$/m, 'alfa2=15')
  .replace(/^alfastep=.*$/m, 'alfastep=1e-2');
const scratch = mkdtempSync(path.join(os.tmpdir(), 'modalsynth-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeMs(text, runs = repeats) {
  const file = path.join(scratch, 'native.txt');
  writeFileSync(file, text);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    const run = spawnSync(cli, ['--params', file, '--json', path.join(scratch, 'r.json'), '--csv',
      path.join(scratch, 'r.csv'), 'sweep'], { env: { PATH: process.env.PATH, LC_ALL: 'C.UTF-8' } });
    if (run.status !== 0) throw new Error(`native sweep: status ${run.status}`);
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return median(times);
}

const context = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// The page with `workers` sweep workers (the browser's own count when undefined).
async function openPage(workers) {
  const page = await context.newPage();
  if (workers !== undefined)
    await page.addInitScript((count) => Object.defineProperty(navigator, 'hardwareConcurrency', { get: () => count }),
      workers);
  await page.goto(pathToFileURL(path.resolve(web, 'modalsynth.html')).href);
  await page.waitForFunction(() => window.modalsynthPage?.ready === true);
  return page;
}

async function pageMs(page, name, text, runs = repeats) {
  const file = path.join(scratch, `${name}.txt`);
  writeFileSync(file, text);
  await page.bringToFront();  // a page behind another draws no frames
  await page.setInputFiles('#open-file', file);
  await page.waitForFunction(() => !window.modalsynthPage.busy);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const before = await page.evaluate(() => window.modalsynthPage.log.length);
    const started = Date.now();
    await page.click('#sweep');
    await page.waitForFunction((length) => window.modalsynthPage.log.length > length && !window.modalsynthPage.busy,
      before, { polling: 'raf', timeout: 0 });
    times.push(Date.now() - started);
  }
  return median(times);
}

const onAll = await openPage();
const workers = await onAll.evaluate(() => window.modalsynthPage.sweepWorkers);
const onOne = await openPage(1);
const results = [
  ['shipped file', await pageMs(onOne, 'shipped', shipped), await pageMs(onAll, 'shipped', shipped), nativeMs(shipped)],
  ['1000 alfa values', await pageMs(onOne, 'thousand', thousand, 1), await pageMs(onAll, 'thousand', thousand, 1),
    nativeMs(thousand, 1)],
];
await context.close();
rmSync(scratch, { recursive: true, force: true });
console.log(`sweep              page, 1 worker (ms)  page, ${workers} workers (ms)  command line (ms)  ratio`);
for (const [name, one, all, native] of results)
  console.log(`${name.padEnd(18)} ${one.toFixed(0).padStart(19)}  ${all.toFixed(0).padStart(19)}  ` +
    `${native.toFixed(0).padStart(17)}  ${(all / native).toFixed(1).padStart(5)}`);
