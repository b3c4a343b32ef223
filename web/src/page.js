// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the main window's job in a browser. Every number comes from the
// engine worker, which runs the command line's own commands; the log shows
// their standard output as it is, the chart draws the CSV they write.
import uPlot from 'uplot';
import workerSource from 'worker-source';
import shippedParameters from '../../data/modalsynth.txt';
import { EngineWorker } from './engine_worker.js';
import { SweepWorkers } from './sweep_workers.js';
import { designState, showSweep } from './design_view.js';
import { reportState, showReport } from './report_view.js';

const kStorageText = 'modalsynth.parameters';
const kStorageSeparator = 'modalsynth.separator';
const kUserStopMessage = 'Перебор остановлен пользователем';
const kStopCaption = 'Остановить';
const kSweepCaption = 'Построить график';

const $ = (id) => document.getElementById(id);
const engine = new EngineWorker(workerSource);
// The sweep's runs are computed on every core the browser offers.
const sweepWorkers = new SweepWorkers(workerSource, engine, Math.max(1, navigator.hardwareConcurrency || 1),
  shippedParameters);
const stopped = new Error('stopped');

// What the page shows, for the reader and the tests: the last command's
// outcome, the chart's rows as the command line wrote them, and the optimum.
const page = {
  ready: false,
  busy: false,
  lastRun: null,
  runCount: 0,  // commands finished, so that a run giving the same outcome is seen as new
  chartRows: [],
  optimum: null,
  log: [],
  design: designState,
  sweepWorkers: sweepWorkers.count,
  report: reportState,
};
window.modalsynthPage = page;

function storedText() {
  try {
    return localStorage.getItem(kStorageText);
  } catch {
    return null;  // storage refused (a file:// page in some browsers)
  }
}

function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Kept for this visit only.
  }
}

function localeSeparator() {
  return new Intl.NumberFormat().format(0.5).includes(',') ? ',' : '.';
}

let parametersText = storedText() ?? shippedParameters;
let separator = (() => {
  try {
    return localStorage.getItem(kStorageSeparator) ?? localeSeparator();
  } catch {
    return localeSeparator();
  }
})();

// ---- the log and the messages

function appendLog(lines) {
  page.log.push(...lines);
  const log = $('log');
  log.textContent = page.log.map((line) => line + '\n').join('');
  log.scrollTop = log.scrollHeight;
}

function showMessages(lines) {
  $('messages').textContent = lines.join('\n');
}

// ---- the chart of e, umax and u0 over alfa, with the optimum

let plot = null;

function chartData(rows, optimum) {
  const columns = [[], [], [], [], []];
  for (const row of rows) {
    const [alfa, e, umax, u0] = row.split(',').map(Number);
    columns[0].push(alfa);
    columns[1].push(e);
    columns[2].push(umax);
    columns[3].push(u0);
    columns[4].push(optimum && alfa === optimum.alfa ? e : null);
  }
  return columns;
}

function drawChart(rows, optimum) {
  const element = $('chart');
  const width = Math.max(320, element.clientWidth || 742);
  const data = chartData(rows, optimum);
  if (plot) plot.destroy();
  plot = new uPlot({
    width,
    height: 337,
    scales: { x: { time: false } },
    axes: [{ label: 'alfa' }, {}],
    series: [
      { label: 'alfa' },
      { label: 'e', stroke: '#0000ff' },
      { label: 'max(u)', stroke: '#008000' },
      { label: 'u0', stroke: '#ff0000' },
      { label: 'оптимум', stroke: '#000000', width: 0, points: { show: true, size: 10, fill: '#ffd700' } },
    ],
  }, data, element);
}

// The CSV's data rows (its first line names the columns).
function csvRows(csv) {
  if (!csv) return [];
  const lines = csv.split('\n').filter((line) => line !== '');
  return lines.slice(1);
}

async function copyChart() {
  if (!plot) return;
  const blob = await new Promise((resolve) => plot.ctx.canvas.toBlob(resolve, 'image/png'));
  try {
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    $('status').textContent = 'График скопирован в буфер';
  } catch {
    download(blob, 'modalsynth-chart.png');
    $('status').textContent = 'Буфер недоступен: график сохранён файлом modalsynth-chart.png';
  }
}

// ---- commands

async function runCommand(args, runOptions = {}) {
  page.busy = true;
  try {
    const outcome = await engine.call('run', parametersText, args, { decimalSeparator: separator, ...runOptions });
    page.lastRun = { args, ...outcome };
    ++page.runCount;
    appendLog(outcome.stdout);
    showMessages(outcome.stderr);
    return outcome;
  } finally {
    page.busy = false;
  }
}

async function computeCoefficients() {
  await runCommand(['coefficients', $('alfa').value.trim()]);
}

let sweeping = false;

async function sweep() {
  if (sweeping) {
    sweepWorkers.stop(stopped);
    return;
  }
  sweeping = true;
  $('sweep').textContent = kStopCaption;
  $('status').textContent = 'Выполняю расчет…';
  try {
    page.busy = true;
    const providedRuns = await sweepWorkers.runs(parametersText, separator);
    const outcome = await runCommand(['sweep'], { providedRuns });
    const summary = outcome.json ? JSON.parse(outcome.json) : null;
    page.optimum = summary?.optimum ?? null;
    page.chartRows = csvRows(outcome.csv);
    drawChart(page.chartRows, page.optimum);
    if (page.optimum) $('alfa').value = String(page.optimum.alfa).replace('.', separator);
    $('status').textContent = '';
    showSweep(engine, () => ({ text: parametersText, separator }), summary, (error) => {
      if (error !== stopped) reportError(error);
    });
  } catch (error) {
    if (error !== stopped) throw error;
    page.lastRun = { args: ['sweep'], stopped: true };
    appendLog([kUserStopMessage]);
    $('status').textContent = kUserStopMessage;
    formReady = buildForm();  // the new worker has a new module
  } finally {
    sweeping = false;
    page.busy = false;
    $('sweep').textContent = kSweepCaption;
  }
}

// ---- the lab report of the design shown (the sweep's optimum by default)

function reportRequest() {
  const alfa = designState.alfa !== null && designState.alfa !== page.optimum?.alfa ? designState.alfa : undefined;
  const identity = {};
  for (const key of ['student', 'group', 'variant']) {
    const value = $(`report-${key}`).value.trim();
    if (value !== '') identity[key] = value;
  }
  return { text: parametersText, separator, alfa, identity };
}

function openReport() {
  showReport(engine, reportRequest).catch((error) => {
    if (error !== stopped) reportError(error);
  });
  $('report').scrollIntoView();
}

// ---- the parameter form, generated from the parameter table

let table = [];
let formReady = null;

function defaultText(spec) {
  if (spec.kind === 'choice') return spec.choices[0];
  if (spec.kind === 'text') return '';
  return String(spec.default).replace('.', separator);
}

async function buildForm() {
  table = await engine.call('parameterTable');
  const form = $('form');
  form.replaceChildren();
  let section = null;
  for (const spec of table) {
    if (spec.section !== section) {
      section = spec.section;
      const heading = document.createElement('h3');
      heading.textContent = `[${section}]`;
      form.append(heading);
    }
    const field = document.createElement('div');
    field.className = 'field';
    const label = document.createElement('label');
    const id = `field-${spec.section}-${spec.key}`;
    label.htmlFor = id;
    label.textContent = `${spec.label} (${spec.key})`;
    let input;
    if (spec.kind === 'choice') {
      input = document.createElement('select');
      for (const choice of spec.choices) input.append(new Option(choice, choice));
    } else {
      input = document.createElement('input');
    }
    input.id = id;
    input.dataset.section = spec.section;
    input.dataset.key = spec.key;
    input.addEventListener('change', () => changeValue(spec, input.value));
    const unit = document.createElement('span');
    unit.textContent = spec.unit;
    const problem = document.createElement('div');
    problem.className = 'problem';
    field.append(label, input, unit, problem);
    form.append(field);
  }
  await fillForm();
}

async function fillForm() {
  for (const spec of table) {
    const input = $(`field-${spec.section}-${spec.key}`);
    input.value = await engine.call('parameterValue', parametersText, spec.section, spec.key);
    if (spec.kind === 'choice' && input.value === '') input.value = spec.choices[0];
    if (input.placeholder !== undefined) input.placeholder = defaultText(spec);
  }
  await showProblems();
}

async function showProblems() {
  const problems = await engine.call('parameterProblems', parametersText, separator);
  for (const spec of table) {
    const input = $(`field-${spec.section}-${spec.key}`);
    const found = problems.find((problem) => problem.section === spec.section && problem.key === spec.key);
    input.classList.toggle('invalid', Boolean(found) && !found.taken);
    input.parentElement.querySelector('.problem').textContent =
      found ? `${found.reason}; берётся ${found.taken ? 'начало значения' : 'значение по умолчанию'}` : '';
  }
  // The lines of the text that the reader passes over, as the window's bar names them.
  $('skipped-lines').textContent = problems.filter((problem) => problem.what !== undefined)
    .map((problem) => `${problem.what} пропущена (${problem.reason})`).join('\n');
}

async function changeValue(spec, value) {
  parametersText = await engine.call('updateParameter', parametersText, spec.section, spec.key, value);
  store(kStorageText, parametersText);
  await showProblems();
}

async function replaceText(text) {
  parametersText = text;
  store(kStorageText, parametersText);
  await fillForm();
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// ---- start

function reportError(error) {
  showMessages([`Ошибка: ${error.message ?? error}`]);
  console.error(error);
}

$('separator').value = separator;
$('separator').addEventListener('change', async () => {
  separator = $('separator').value;
  store(kStorageSeparator, separator);
  await fillForm();
});
$('coefficients').addEventListener('click', () => computeCoefficients().catch(reportError));
$('sweep').addEventListener('click', () => sweep().catch(reportError));
$('copy-chart').addEventListener('click', () => copyChart().catch(reportError));
$('report-open').addEventListener('click', openReport);
$('report-open-again').addEventListener('click', openReport);
$('report-print').addEventListener('click', () => window.print());
$('report-close').addEventListener('click', () => { $('report').hidden = true; });
$('alfa').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') computeCoefficients().catch(reportError);
});
$('open-file').addEventListener('change', async (event) => {
  const [file] = event.target.files;
  if (file) await replaceText(await file.text()).catch(reportError);
  event.target.value = '';
});
$('save-file').addEventListener('click', () => download(new Blob([parametersText], { type: 'text/plain' }), 'modalsynth.txt'));
$('reset-file').addEventListener('click', () => replaceText(shippedParameters).catch(reportError));

drawChart([], null);
formReady = buildForm();
formReady.then(() => { page.ready = true; }, reportError);
