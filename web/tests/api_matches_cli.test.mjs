// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript API under Node gives what the native command line gives, byte
// for byte: standard output and error, exit status and the CSV, on every
// parameter file of the table and every command; the JSON too, every value
// bit for bit (the margins' elementary functions are the portable ones).
// Environment: MODALSYNTH_CLI, the native modalsynth-cli; MODALSYNTH_WEB, the
// folder the web build wrote (its modalsynth.js).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { argsFor, cases, commands } from './cases.mjs';

const cli = process.env.MODALSYNTH_CLI;
const web = process.env.MODALSYNTH_WEB;
if (!cli || !web) throw new Error('set MODALSYNTH_CLI and MODALSYNTH_WEB');
const modalsynth = createRequire(import.meta.url)(path.resolve(web, 'modalsynth.js'));

const scratch = mkdtempSync(path.join(os.tmpdir(), 'modalsynth-web-'));
test.after(() => rmSync(scratch, { recursive: true, force: true }));

const kJson = new Set(['sweep', 'response', 'forms']);

// The differences between two parsed JSON values, as "path: web vs native".
function jsonDifferences(web, native, path = '') {
  if (typeof web === 'object' && web !== null && typeof native === 'object' && native !== null) {
    const keys = new Set([...Object.keys(web), ...Object.keys(native)]);
    return [...keys].flatMap((k) => jsonDifferences(web[k], native[k], `${path}.${k}`));
  }
  if (web === native) return [];
  return [`${path}: ${web} vs ${native}`];
}
const kCsv = new Set(['sweep', 'response', 'margins', 'forms']);

// The native command line on the case's file in `folder`, with the same
// output files the API names.
function runNative(testCase, args, folder, language) {
  mkdirSync(folder, { recursive: true });
  const files = { params: `${folder}/modalsynth.txt`, json: `${folder}/result.json`, csv: `${folder}/result.csv` };
  writeFileSync(files.params, testCase.text);
  rmSync(files.json, { force: true });
  rmSync(files.csv, { force: true });
  const command = args.find((arg, i) => !arg.startsWith('-') && !['--form', '--spread', '--samples'].includes(args[i - 1]));
  const extra = ['--params', files.params];
  if (kJson.has(command)) extra.push('--json', files.json);
  if (kCsv.has(command)) extra.push('--csv', files.csv);
  const run = spawnSync(cli, [...extra, ...args], {
    // The case's regional settings for numbers; messages in the language asked.
    env: { PATH: process.env.PATH, LC_NUMERIC: testCase.locale, LANG: kLocaleOfLanguage[language] },
    encoding: 'utf8',
  });
  const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : null);
  return { stdoutText: run.stdout, stderrText: run.stderr, exitCode: run.status, json: read(files.json),
    csv: read(files.csv) };
}

const kLocaleOfLanguage = { ru: 'ru_RU.UTF-8', en: 'C.UTF-8' };

for (const testCase of cases) {
  test(`the API equals the command line: ${testCase.name}`, async (t) => {
    for (const [index, command] of commands.entries()) for (const language of ['ru', 'en']) {
      const args = argsFor(command, testCase);
      const folder = path.join(scratch, testCase.name, String(index));
      const native = runNative(testCase, args, folder, language);
      const got = await modalsynth.run(testCase.text, args, { folder, decimalSeparator: testCase.separator, language });
      const what = `${args.join(' ')} (${language})`;
      assert.equal(got.stdoutText, native.stdoutText, `${what}: standard output`);
      assert.equal(got.stderrText, native.stderrText, `${what}: standard error`);
      assert.equal(got.exitCode, native.exitCode, `${what}: exit status`);
      assert.equal(got.json === null, native.json === null, `${what}: JSON written`);
      if (got.json !== null)
        assert.deepEqual(jsonDifferences(JSON.parse(got.json), JSON.parse(native.json)), [], `${what}: JSON`);
      assert.equal(got.csv, native.csv, `${what}: CSV`);
      // The lines are the text cut at its line breaks.
      assert.equal(got.stdout.map((line) => `${line}\n`).join(''), got.stdoutText);
    }
  });
}

test('the API gives the lines of the shipped sweep, its JSON and its CSV', async () => {
  const { shippedText } = await import('./cases.mjs');
  const got = await modalsynth.run(shippedText, ['sweep']);
  assert.equal(got.exitCode, 0);
  assert.equal(got.stdout[0].length > 0, true);
  assert.ok(got.stdout.includes('Выполняю расчет...'));
  const summary = JSON.parse(got.json);
  assert.ok(summary.optimum.alfa >= 5 && summary.optimum.alfa < 15);
  // One CSV row per swept point, after the header.
  assert.equal(got.csv.trim().split('\n').length - 1, summary.points.length);
});

test('the help texts are Russian by default and English when asked', async () => {
  const { shippedText } = await import('./cases.mjs');
  const russian = await modalsynth.run(shippedText, ['--bogus']);
  const english = await modalsynth.run(shippedText, ['--bogus'], { language: 'en' });
  assert.equal(russian.exitCode, english.exitCode);
  assert.match(russian.stderrText, /^Использование: modalsynth-cli /m);
  assert.doesNotMatch(russian.stderrText, /^Usage:/m);
  assert.match(english.stderrText, /^Usage: modalsynth-cli /m);
});

test('a command that writes no JSON or CSV gives null for them', async () => {
  const { shippedText } = await import('./cases.mjs');
  const got = await modalsynth.run(shippedText, ['coefficients', '6']);
  assert.equal(got.exitCode, 0);
  assert.equal(got.json, null);
  assert.equal(got.csv, null);
});

test('the form functions: table, value, update in place, problems with the reader\'s reasons', async () => {
  const { shippedText } = await import('./cases.mjs');
  const table = await modalsynth.parameterTable();
  const u0 = table.find((spec) => spec.key === 'u0');
  assert.equal(u0.section, 'Data');
  assert.equal(u0.kind, 'real');
  assert.equal(await modalsynth.parameterValue(shippedText, 'Data', 'u0'), '10');
  const changed = await modalsynth.updateParameter(shippedText, 'Data', 'u0', '12,5');
  assert.equal(changed, shippedText.replace(/^u0=10$/m, 'u0=12,5'));
  assert.deepEqual(await modalsynth.parameterProblems(changed, ','), []);
  const problems = await modalsynth.parameterProblems(changed, '.');
  assert.equal(problems.length, 1);
  assert.equal(problems[0].key, 'u0');
  assert.equal(problems[0].text, '12,5');
});

// The runs of the sweep as n workers of the page compute them: worker k the
// runs k, k + n, ..., in rounds, until a round says the sweep ends there.
async function runsOfWorkers(testCase, n) {
  let lines = '';
  for (let first = 0, round = 2; ; first += round * n, round *= 2) {
    const answers = [];
    for (let k = 0; k < n; ++k)
      answers.push(await modalsynth.sweepRuns(testCase.text, first + k, n, round, testCase.separator));
    lines += answers.join('');
    if (answers.some((answer) => answer.endsWith('end\n'))) return lines;
  }
}

test('a sweep on runs that other workers computed equals the sweep computed alone', async () => {
  for (const testCase of cases) {
    const options = { decimalSeparator: testCase.separator };
    const alone = await modalsynth.run(testCase.text, ['sweep'], options);
    for (const n of [2, 3]) {
      const providedRuns = await runsOfWorkers(testCase, n);
      const shared = await modalsynth.run(testCase.text, ['sweep'], { ...options, providedRuns });
      for (const key of ['stdoutText', 'stderrText', 'exitCode', 'json', 'csv'])
        assert.equal(shared[key], alone[key], `${testCase.name}, ${n} workers: ${key}`);
    }
  }
});

test('the sweep takes the runs handed over, for their own parameters only', async () => {
  const { shippedText } = await import('./cases.mjs');
  const runs = await modalsynth.sweepRuns(shippedText, 0, 1, 2);
  const [, first] = runs.split('\n');  // after the model line
  assert.match(first, /^0 F 40a00000 [0-9a-f]{8} [0-9a-f]{8}$/);  // alfa 5
  // e of the first run made 123 (0x42f60000): the sweep's first point shows it.
  const made = runs.replace(first, first.replace(/^(0 F 40a00000) [0-9a-f]{8}/, '$1 42f60000'));
  const firstRow = (got) => got.csv.split('\n')[1].split(',');
  const taken = await modalsynth.run(shippedText, ['sweep'], { providedRuns: made });
  assert.equal(firstRow(taken)[1], '123');
  // Handed over once: the next sweep computes its own.
  const next = await modalsynth.run(shippedText, ['sweep']);
  assert.notEqual(firstRow(next)[1], '123');
  // The same runs for another u0 are not its runs.
  const other = shippedText.replace(/^u0=10$/m, 'u0=11');
  const ignored = await modalsynth.run(other, ['sweep'], { providedRuns: made });
  assert.notEqual(firstRow(ignored)[1], '123');
});
