// SPDX-License-Identifier: GPL-3.0-or-later
// The page in Debian's Chromium, headless, opened from disk: on every
// parameter file of the table its log lines, chart points and optimum equal
// the native command line's; the form shows the reader's reasons; stop ends
// a sweep; nothing is written to the console as an error.
// Environment: MODALSYNTH_CLI, the native modalsynth-cli; MODALSYNTH_WEB, the
// folder with modalsynth.html; CHROMIUM, the browser (/usr/bin/chromium).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { cases, shippedText } from './cases.mjs';

const cli = process.env.MODALSYNTH_CLI;
const web = process.env.MODALSYNTH_WEB;
if (!cli || !web) throw new Error('set MODALSYNTH_CLI and MODALSYNTH_WEB');
const pageUrl = pathToFileURL(path.resolve(web, 'modalsynth.html')).href;
const scratch = mkdtempSync(path.join(os.tmpdir(), 'modalsynth-page-'));

let context;
let page;
const consoleErrors = [];

test.before(async () => {
  context = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 900 },
  });
  page = context.pages()[0] ?? await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  // Nothing leaves the machine: every request but the file itself and the
  // worker's Blob fails the test.
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith('file:') && !url.startsWith('blob:') && !url.startsWith('data:'))
      consoleErrors.push(`request to ${url}`);
  });
  // Three cores, whatever the machine has: the sweep's runs are shared by
  // three workers, so every case below checks the shared sweep.
  await page.addInitScript(() => Object.defineProperty(navigator, 'hardwareConcurrency', { get: () => 3 }));
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.modalsynthPage?.ready === true);
  assert.equal(await page.evaluate(() => window.modalsynthPage.sweepWorkers), 3);
});

test.after(async () => {
  await context?.close();
  rmSync(scratch, { recursive: true, force: true });
});

function native(testCase, args) {
  const folder = mkdtempSync(path.join(scratch, 'native-'));
  const files = { params: `${folder}/modalsynth.txt`, json: `${folder}/result.json`, csv: `${folder}/result.csv` };
  writeFileSync(files.params, testCase.text);
  const sweep = args.includes('sweep');
  const run = spawnSync(cli, ['--params', files.params, ...(sweep ? ['--json', files.json, '--csv', files.csv] : []),
    ...args], { env: { PATH: process.env.PATH, LC_ALL: testCase.locale }, encoding: 'utf8' });
  const read = (file) => { try { return readFileSync(file, 'utf8'); } catch { return null; } };
  return { stdout: run.stdout, stderr: run.stderr, json: read(files.json), csv: read(files.csv) };
}

const lines = (text) => text.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '');

// Opens the case's file through the page's file field and picks its separator.
async function openCase(testCase) {
  const file = path.join(scratch, `${testCase.name}.txt`);
  writeFileSync(file, testCase.text);
  await page.selectOption('#separator', testCase.separator);
  await page.setInputFiles('#open-file', file);
  await page.waitForFunction(() => !window.modalsynthPage.busy);
  await page.waitForFunction((key) => document.getElementById('field-Data-u0').value === key,
    testCase.text.match(/^u0=(.*)$/m)[1]);
}

// Clicks `selector` and waits for the command it starts to be done.
async function runFromButton(selector) {
  const before = await page.evaluate(() => window.modalsynthPage.runCount);
  await page.click(selector);
  await page.waitForFunction((previous) => window.modalsynthPage.runCount > previous && !window.modalsynthPage.busy,
    before);
  return page.evaluate(() => window.modalsynthPage);
}

for (const testCase of cases) {
  test(`the page equals the command line: ${testCase.name}`, async () => {
    await openCase(testCase);
    const expected = native(testCase, ['sweep']);
    const state = await runFromButton('#sweep');
    assert.deepEqual(state.lastRun.stdout, lines(expected.stdout), 'the log lines');
    // The log element ends with them, bit for bit.
    const log = await page.textContent('#log');
    assert.ok(log.endsWith(expected.stdout), 'the log as shown');
    assert.equal(await page.textContent('#messages'), lines(expected.stderr).join('\n'), 'the messages');
    const rows = expected.csv ? lines(expected.csv).slice(1) : [];
    assert.deepEqual(state.chartRows, rows, 'the chart points');
    assert.deepEqual(state.optimum, expected.json ? JSON.parse(expected.json).optimum : null, 'the optimum');

    await page.fill('#alfa', testCase.alfa);
    const coefficients = await runFromButton('#coefficients');
    const expectedCoefficients = native(testCase, ['coefficients', testCase.alfa]);
    assert.deepEqual(coefficients.lastRun.stdout, lines(expectedCoefficients.stdout), 'the coefficients');
  });
}

test('after a sweep the chart is drawn (screenshot kept in the web build folder)', async () => {
  await openCase(cases[0]);
  await runFromButton('#sweep');
  const points = await page.evaluate(() => window.modalsynthPage.chartRows.length);
  assert.ok(points > 0);
  await page.screenshot({ path: path.join(web, 'page-after-sweep.png') });
});

// The loop broken at the plant input, Ku Ke (b2 s² + b1 s + 1) / (s (a2 s² + a1 s + 1)(part s + 1)²),
// at s = jw: its magnitude in dB, written out here from the design's coefficients.
function loopMagnitudeDb(parameters, design, w) {
  const mul = ([a, b], [c, d]) => [a * c - b * d, a * d + b * c];
  const abs = ([a, b]) => Math.hypot(a, b);
  // The file's values are 32-bit floats; the JSON gives their shortest decimal texts.
  const [Ku, a2, a1, part] = [parameters.Ku, parameters.a2, parameters.a1, parameters.part].map(Math.fround);
  const numerator = [Ku * design.Ke * (1 - design.b2 * w * w), Ku * design.Ke * design.b1 * w];
  const lag = [1, part * w];
  const denominator = mul(mul([0, w], [1 - a2 * w * w, a1 * w]), mul(lag, lag));
  return 20 * Math.log10(abs(numerator) / abs(denominator));
}

// The design view's numbers against the native `response ALFA` and sweep.
async function checkDesignView(testCase, sweepJson, index) {
  const alfa = sweepJson.points[index].alfa;
  await page.waitForFunction((wanted) => window.modalsynthPage.design.alfa === wanted &&
    !window.modalsynthPage.design.busy, alfa);
  const design = await page.evaluate(() => window.modalsynthPage.design);
  const expected = native(testCase, ['--json', path.join(scratch, 'response.json'), 'response', String(alfa)]);
  assert.deepEqual(design.stdout, lines(expected.stdout), `the design's report at alfa=${alfa}`);
  const json = JSON.parse(readFileSync(path.join(scratch, 'response.json'), 'utf8'));
  for (const key of ['Ke', 'b2', 'b1', 'metrics', 'design_poles', 'closed_loop_poles', 'euler_spectral_radius',
    'stability_boundary_alfa', 'true_degree_of_stability'])
    assert.deepEqual(design.json[key], json[key], key);
  assert.equal(await page.textContent('#design-report'), lines(expected.stdout + expected.stderr).join('\n'));
  assert.deepEqual(design.limits, [`Точная граница по u0: umax = u0 при alfa=${sweepJson.u0_limit_alfa}`,
    'Проверка Эйлера: на всём переборе моделирование устойчиво']);
  // The Bode chart: the gain margin's frequency lies on it, and its magnitudes are the loop's.
  const points = design.bode.points;
  assert.ok(points.length > 100);
  assert.ok(points.some(([w]) => w === design.json.margins.phase_crossover_frequency));
  for (const [w, magnitude] of points.filter((point, i) => i % 50 === 0))
    assert.ok(Math.abs(magnitude - loopMagnitudeDb(json.parameters, json, w)) < 1e-9,
      `|L| at ${w}: ${magnitude} vs ${loopMagnitudeDb(json.parameters, json, w)}`);
}

test('the design view shows the optimum\'s design and follows the slider, with the command line\'s numbers', async () => {
  await openCase(cases[0]);
  await runFromButton('#sweep');
  const sweepJson = JSON.parse(native(cases[0], ['sweep']).json);
  const optimum = sweepJson.points.findIndex((point) => point.alfa === sweepJson.optimum.alfa);
  assert.equal(await page.inputValue('#design-alfa'), String(optimum));
  await checkDesignView(cases[0], sweepJson, optimum);
  await page.screenshot({ path: path.join(web, 'page-design-optimum.png'), fullPage: true });
  await page.$eval('#design-alfa', (slider) => {
    slider.value = '4';
    slider.dispatchEvent(new Event('input'));
  });
  await checkDesignView(cases[0], sweepJson, 4);
  await page.screenshot({ path: path.join(web, 'page-design-view.png'), fullPage: true });
});

test('after a sweep "Отчёт" shows the report\'s sections, a chart for each placeholder, and prints alone', async () => {
  await openCase(cases[0]);
  await runFromButton('#sweep');
  await page.waitForFunction(() => !window.modalsynthPage.design.busy);
  const before = await page.evaluate(() => window.modalsynthPage.report.count);
  await page.click('#report-open');
  await page.waitForFunction((previous) => window.modalsynthPage.report.count > previous &&
    !window.modalsynthPage.report.busy, before, { timeout: 120_000 });
  const state = await page.evaluate(() => window.modalsynthPage.report);
  assert.equal(state.error, null);
  // At the design view's alfa, the optimum: the report's own choice (no alfa given).
  assert.equal(state.alfa, null);
  assert.equal(await page.textContent('#report-body h1'), 'Модальный синтез регулятора');
  const headings = await page.$$eval('#report-body h2', (list) => list.map((heading) => heading.textContent));
  assert.ok(headings.length >= 5, headings.join('; '));
  headings.forEach((heading, i) => assert.ok(heading.startsWith(`${i + 1} `), heading));
  // Every placeholder became a drawn chart, in the fragment's order, each over its own caption.
  const charts = await page.$$eval('#report-body .report-chart', (list) =>
    list.map((chart) => [chart.dataset.chart, chart.querySelectorAll('canvas').length]));
  assert.deepEqual(charts.map(([name]) => name), state.charts);
  assert.ok(state.charts.includes('chart:sweep') && state.charts.includes('chart:bode'), state.charts.join());
  for (const [name, canvases] of charts) assert.ok(canvases > 0, `${name} drawn`);
  assert.equal(await page.$$eval('#report-body img', (list) => list.length), 0);
  const captions = await page.$$eval('#report-body .figure-caption', (list) => list.map((caption) => caption.textContent));
  assert.equal(captions.length, charts.length);
  captions.forEach((caption, i) => assert.ok(caption.startsWith(`Рисунок ${i + 1} — `), caption));
  const optimum = await page.evaluate(() => window.modalsynthPage.optimum.alfa);
  assert.ok(captions.includes(`Рисунок 2 — Переходный процесс, alfa = ${optimum}`), captions.join('; '));
  await page.screenshot({ path: path.join(web, 'page-report.png'), fullPage: true });
  // Printed, the report stands alone: the window's parts and the report's buttons are hidden.
  await page.emulateMedia({ media: 'print' });
  const shown = await page.evaluate(() => ['header', 'main', '.report-toolbar', '#report-body'].map((selector) =>
    getComputedStyle(document.querySelector(selector)).display !== 'none'));
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual(shown, [false, false, false, true]);
  // "Печать" asks the browser to print.
  await page.evaluate(() => { window.print = () => { window.modalsynthPrinted = true; }; });
  await page.click('#report-print');
  assert.equal(await page.evaluate(() => window.modalsynthPrinted), true);
});

test('"Отчёт" on a file whose coefficients fault says why no report is made', async () => {
  await openCase(cases.find((testCase) => testCase.name === 'fault'));
  const before = await page.evaluate(() => window.modalsynthPage.report.count);
  await page.click('#report-open');
  await page.waitForFunction((previous) => window.modalsynthPage.report.count > previous &&
    !window.modalsynthPage.report.busy, before, { timeout: 120_000 });
  const state = await page.evaluate(() => window.modalsynthPage.report);
  assert.ok(state.error);
  assert.equal(await page.textContent('#report-fault'), `Отчёт не составлен: ${state.error}`);
  assert.equal(await page.$$eval('#report-body > *', (list) => list.length), 0);
});

test('the form shows why a value is not read, with the reader\'s reason', async () => {
  await openCase(cases[0]);
  await page.fill('#field-Data-u0', 'десять');
  await page.press('#field-Data-u0', 'Tab');
  await page.waitForFunction(() => document.querySelector('#field-Data-u0').classList.contains('invalid'));
  const problem = await page.textContent('#field-Data-u0 ~ .problem');
  assert.match(problem, /по умолчанию/);
  // Kept in the browser's storage between visits.
  const stored = await page.evaluate(() => localStorage.getItem('modalsynth.parameters'));
  assert.match(stored, /^u0=десять$/m);
});

test('stop ends a long sweep and says so in the log', async () => {
  const long = { ...cases[0], name: 'long', text: shippedText.replace(/^alfastep=.*$/m, 'alfastep=1e-4') };
  await openCase(long);
  await page.click('#sweep');
  await page.waitForFunction(() => document.getElementById('sweep').textContent === 'Остановить');
  const elapsed = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    const button = document.getElementById('sweep');
    new MutationObserver((changes, observer) => {
      observer.disconnect();
      resolve(performance.now() - started);
    }).observe(button, { childList: true, characterData: true, subtree: true });
    button.click();
  }));
  console.log(`stop took ${elapsed.toFixed(1)} ms`);
  await page.waitForFunction(() => window.modalsynthPage.lastRun?.stopped === true);
  const log = await page.textContent('#log');
  assert.ok(log.endsWith('Перебор остановлен пользователем\n'));
  assert.equal(await page.textContent('#sweep'), 'Построить график');
  // The engine works again after the stop.
  await page.waitForFunction(() => window.modalsynthPage.ready && !window.modalsynthPage.busy);
});

test('no error on the console', () => {
  assert.deepEqual(consoleErrors, []);
});
