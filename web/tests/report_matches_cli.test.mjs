// SPDX-License-Identifier: GPL-3.0-or-later
// The lab report of the JavaScript API under Node: its HTML fragment is the
// native `report --html` file's body, byte for byte but for what must differ
// (see comparable()), and the data of its charts are the native command
// line's numbers.
// Environment: MODALSYNTH_CLI, the native modalsynth-cli; MODALSYNTH_WEB, the
// folder the web build wrote (its modalsynth.js).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { cases } from './cases.mjs';

const cli = process.env.MODALSYNTH_CLI;
const web = process.env.MODALSYNTH_WEB;
if (!cli || !web) throw new Error('set MODALSYNTH_CLI and MODALSYNTH_WEB');
const modalsynth = createRequire(import.meta.url)(path.resolve(web, 'modalsynth.js'));

const scratch = mkdtempSync(path.join(os.tmpdir(), 'modalsynth-web-report-'));
test.after(() => rmSync(scratch, { recursive: true, force: true }));

const kModulePath = '/modalsynth-report/modalsynth.txt';
const caseNamed = (name) => cases.find((testCase) => testCase.name === name);

// The native command line on the case's file: `args` before the command, the
// report's HTML, and the sweep's CSV and the design's JSON for the charts.
function native(testCase, args, alfa) {
  const folder = mkdtempSync(path.join(scratch, `${testCase.name}-`));
  const file = path.join(folder, 'modalsynth.txt');
  writeFileSync(file, testCase.text);
  const env = { PATH: process.env.PATH, LC_NUMERIC: testCase.locale, LANG: 'ru_RU.UTF-8' };
  const run = (more) => spawnSync(cli, ['--params', file, ...more], { env, encoding: 'utf8' });
  const html = path.join(folder, 'report.html');
  const report = run([...args, '--html', html, 'report', ...(alfa ? [alfa] : [])]);
  const read = (name) => { try { return readFileSync(name, 'utf8'); } catch { return null; } };
  return { file, report, html: read(html), run, read, folder };
}

// What must differ between the two: the date and time the report was made,
// the parameter file's path (the module's memory holds its own), and the
// charts (the native file embeds SVG pictures, the fragment placeholders the
// page draws over); the native file also wraps the fragment in its page with
// the attached parameter file after it. Everything else is the same text.
function comparable(html, parameterPath) {
  return html.replaceAll(parameterPath, '[parameter file]')
    .replace(/<tr><td>Дата и время<\/td><td>\d{4}-\d\d-\d\d \d\d:\d\d:\d\d<\/td><\/tr>/, '[date]')
    .replace(/<img src="chart:[a-z]+" width="\d+" height="\d+" alt="">/g, '[chart]')
    .replace(/<svg[\s\S]*?<\/svg>\n?/g, '[chart]');
}

function nativeFragment(html) {
  const body = html.slice(html.indexOf('<body>\n') + '<body>\n'.length, html.lastIndexOf('</body>'));
  const attachments = body.indexOf('<div class="attachments">');
  return attachments < 0 ? body : body.slice(0, attachments);
}

// [case, the page's alfa (undefined: the sweep's optimum), the native ALFA, title-block fields]
const table = [
  ['shipped', undefined, undefined, {}],
  ['shipped-comma-locale', 7.5, '7,5', { student: 'Иванов\tИ. <И.>', group: 'АУ-21', variant: '7' }],
  ['decimal-point', 3.125, '3.125', { variant: '12' }],
  ['empty-sweep', undefined, undefined, {}],
  ['unreadable-values', 6, '6', {}],
];

for (const [name, alfa, typedAlfa, identity] of table) {
  test(`the report's fragment is the native report's: ${name}`, async () => {
    const testCase = caseNamed(name);
    const options = Object.entries({ student: '--student', group: '--group', variant: '--variant' })
      .flatMap(([key, option]) => (identity[key] === undefined ? [] : [option, identity[key]]));
    const expected = native(testCase, options, typedAlfa);
    assert.equal(expected.report.status, 0, expected.report.stderr);
    const got = await modalsynth.report(testCase.text, { alfa, identity, decimalSeparator: testCase.separator });
    assert.equal(got.error, undefined);
    assert.equal(got.fault, null);
    assert.equal(comparable(got.html, kModulePath), comparable(nativeFragment(expected.html), expected.file));
    // The fragment holds a placeholder for every chart whose data come with it, and only those.
    const placed = [...got.html.matchAll(/<img src="(chart:[a-z]+)"/g)].map((match) => match[1]);
    assert.deepEqual(Object.keys(got.charts).sort(), [...placed].sort());
    assert.ok(placed.includes('chart:sweep'));
    // The title block's fields given, escaped as the command line escapes them.
    if (identity.student)
      assert.ok(got.html.includes('<tr><td>Выполнил(а)</td><td>Иванов\\x09И. &lt;И.&gt;</td></tr>'));
  });
}

// The native sweep's CSV rows (alfa,e,umax,u0) and the design's JSON for the
// same alfa, against the charts' data.
test('the charts\' data are the native command line\'s sweep and design', async () => {
  const testCase = caseNamed('shipped');
  const got = await modalsynth.report(testCase.text, {});
  const expected = native(testCase, [], undefined);
  const csv = path.join(expected.folder, 'sweep.csv');
  const json = path.join(expected.folder, 'sweep.json');
  expected.run(['--csv', csv, '--json', json, 'sweep']);
  // The CSV writes the chart's floats in their shortest decimal text; the
  // chart's data give the same floats' exact values.
  const rows = expected.read(csv).trim().split('\n').slice(1)
    .map((row) => row.split(',').map((text) => Math.fround(Number(text))));
  const sweep = got.charts['chart:sweep'];
  assert.deepEqual(sweep.e, rows.map(([a, e]) => [a, e]));
  assert.deepEqual(sweep.umax, rows.map(([a, , umax]) => [a, umax]));
  assert.deepEqual(sweep.u0, rows.map(([a, , , u0]) => [a, u0]));
  const sweepJson = JSON.parse(expected.read(json));
  assert.equal(sweep.optimum.alfa, sweepJson.optimum.alfa);
  assert.equal(sweep.u0_limit_alfa, sweepJson.u0_limit_alfa);
  // The optimum's e is the chart's e at its alfa.
  assert.equal(sweep.optimum.e, sweep.e.find(([a]) => a === sweep.optimum.alfa)[1]);

  const design = path.join(expected.folder, 'design.json');
  expected.run(['--json', design, 'response', String(sweepJson.optimum.alfa)]);
  const response = JSON.parse(expected.read(design));
  const poles = got.charts['chart:poles'];
  assert.deepEqual(poles.design_poles, response.design_poles.map((pole) => [pole.re, pole.im]));
  assert.deepEqual(poles.closed_loop_poles, response.closed_loop_poles.map((pole) => [pole.re, pole.im]));
  const bode = got.charts['chart:bode'];
  assert.equal(bode.alfa, sweepJson.optimum.alfa);
  // The gain margin's frequency is a point of the curve, its magnitude -20 log10 of the margin.
  const crossing = bode.points.find(([w]) => w === bode.margins.phase_crossover_frequency);
  assert.ok(Math.abs(crossing[1] + 20 * Math.log10(bode.margins.gain_margin)) < 1e-9);
  assert.ok(Math.abs(bode.margins.gain_margin - response.margins.gain_margin) <= 1e-12 * response.margins.gain_margin);
  // The response starts at rest and its rows follow in time.
  const trajectory = got.charts['chart:response'].rows;
  assert.deepEqual(trajectory[0].slice(1), [0, 0, trajectory[0][3]]);
  assert.ok(trajectory.every((row, i) => i === 0 || row[0] > trajectory[i - 1][0]));
  // Margins along alfa: one per swept alfa, the design's alfa marked.
  const margins = got.charts['chart:margins'];
  assert.deepEqual(margins.points.map((point) => point.alfa), sweepJson.points.map((point) => point.alfa));
  assert.equal(margins.alfa, sweepJson.optimum.alfa);
});

test('a fault of the coefficients gives the native command line\'s error and no report', async () => {
  const testCase = caseNamed('fault');
  const expected = native(testCase, [], testCase.alfa);
  assert.notEqual(expected.report.status, 0);
  assert.equal(expected.html, null);
  const got = await modalsynth.report(testCase.text, { alfa: 5 });
  assert.equal(got.html, undefined);
  assert.ok(got.error.length > 0);
  assert.ok(expected.report.stderr.includes(got.error), `${got.error} in ${expected.report.stderr}`);
});
