// SPDX-License-Identifier: GPL-3.0-or-later
// The lab report in the page: its sections are the HTML fragment the desktop
// report is built from (computed by the engine, the same C++ code); the page
// draws each chart in place of its placeholder <img src="chart:NAME"> from
// the data the engine gives with it. The captions stay the fragment's. The
// view prints alone (page.css's print rules), so the browser saves it as PDF.
import uPlot from 'uplot';
import { drawPoles } from './design_view.js';

const $ = (id) => document.getElementById(id);

// The state the tests read: the report shown, the charts drawn, the last error.
export const reportState = { busy: false, count: 0, alfa: null, charts: [], error: null };

let plots = [];
let wanted = null;  // the request asked for while a report is computed

const column = (rows, index) => rows.map((row) => row[index]);
const kLine = { x: { time: false } };

// One uPlot chart in `place`: `xLabel` names its x; `tables` are [x, y...]
// tables joined on x.
function plot(place, size, title, xLabel, series, tables, scales = kLine, axes = undefined) {
  const data = tables.length === 1 ? tables[0] : uPlot.join(tables);
  const options = { title, width: size.width, height: size.height, scales, series: [{ label: xLabel }, ...series] };
  if (axes) options.axes = axes;
  plots.push(new uPlot(options, data, place));
}

const kTwoScales = { x: { time: false }, u: { auto: true } };
const kTwoAxes = [{}, {}, { scale: 'u', side: 1, stroke: '#008000' }];

function response(place, size, chart) {
  const rows = chart.rows;
  plot(place, size, `Переходный процесс, alfa = ${chart.alfa}`, 't, с',
    [{ label: 'y', stroke: '#0000ff' }, { label: 'u', stroke: '#008000', scale: 'u' }],
    [[column(rows, 0), column(rows, 1), column(rows, 3)]], kTwoScales, kTwoAxes);
}

// The chart of each placeholder's source.
const kDrawers = {
  'chart:sweep': (place, size, chart) => {
    const x = column(chart.e, 0);
    const optimum = x.map((alfa) => (chart.optimum && alfa === chart.optimum.alfa ? chart.optimum.e : null));
    plot(place, size, 'e и umax в зависимости от alfa', 'alfa', [
      { label: 'e', stroke: '#0000ff' },
      { label: 'max(u)', stroke: '#008000' },
      { label: 'u0', stroke: '#ff0000' },
      { label: 'оптимум', stroke: '#000000', width: 0, points: { show: true, size: 10, fill: '#ffd700' } },
    ], [[x, column(chart.e, 1), column(chart.umax, 1), column(chart.u0, 1), optimum]]);
  },
  'chart:response': response,
  'chart:poles': (place, size, chart) => {
    const canvas = document.createElement('canvas');
    place.append(canvas);
    const poles = (list) => list.map(([re, im]) => ({ re, im }));
    drawPoles(canvas, size.width, size.height, poles(chart.design_poles), poles(chart.closed_loop_poles));
  },
  'chart:bode': (place, size, chart) => {
    const half = { width: size.width, height: Math.floor(size.height / 2) };
    const w = column(chart.points, 0);
    const scales = { x: { time: false, distr: 3 } };
    plot(place, half, 'ЛАЧХ разомкнутого контура, дБ', 'ω, 1/с', [{ label: '|L|, дБ', stroke: '#0000ff' }],
      [[w, column(chart.points, 1)]], scales);
    plot(place, half, 'ЛФЧХ, °', 'ω, 1/с', [{ label: 'arg L, °', stroke: '#800080' }], [[w, column(chart.points, 2)]], scales);
  },
  'chart:margins': (place, size, chart) => {
    const of = (key) => chart.points.map((point) => point.margins?.[key] ?? null);
    plot(place, size, 'Запасы устойчивости и Ms', 'alfa', [
      { label: 'запас по амплитуде, дБ', stroke: '#0000ff' },
      { label: 'Ms', stroke: '#ff0000' },
      { label: 'запас по фазе, °', stroke: '#008000', scale: 'u' },
    ], [[chart.points.map((point) => point.alfa), of('gain_margin_db'), of('sensitivity_peak'),
      of('phase_margin_deg')]], kTwoScales, kTwoAxes);
  },
  'chart:patterns': (place, size, chart) => {
    const colours = ['#0000ff', '#008000', '#ff0000', '#800080', '#ff8c00'];
    const series = chart.forms.flatMap((form, index) => [
      { label: `y, ${form.name}`, stroke: colours[index % colours.length], spanGaps: true },
      { label: `u, ${form.name}`, stroke: colours[index % colours.length], dash: [6, 4], scale: 'u', spanGaps: true },
    ]);
    plot(place, size, 'Переходные процессы при umax = u0', 't, с', series,
      chart.forms.map((form) => [column(form.rows, 0), column(form.rows, 1), column(form.rows, 3)]), kTwoScales,
      kTwoAxes);
  },
  'chart:clipped': (place, size, chart) => {
    plot(place, size, `Без ограничения и с ограничением |u| ≤ ${chart.limit}`, 't, с', [
      { label: 'y', stroke: '#0000ff', spanGaps: true },
      { label: 'u', stroke: '#008000', scale: 'u', spanGaps: true },
      { label: 'y с ограничением', stroke: '#0000ff', dash: [6, 4], spanGaps: true },
      { label: 'u с ограничением', stroke: '#008000', dash: [6, 4], scale: 'u', spanGaps: true },
    ], [[column(chart.rows, 0), column(chart.rows, 1), column(chart.rows, 3)],
      [column(chart.clipped_rows, 0), column(chart.clipped_rows, 1), column(chart.clipped_rows, 3)]],
    kTwoScales, kTwoAxes);
  },
  'chart:spread': (place, size, chart) => {
    const envelope = (index) => column(chart.envelope, index);
    plot(place, size, `Область переходного процесса при разбросе ±${chart.percent} %`, 't, с', [
      { label: 'y', stroke: '#0000ff', spanGaps: true },
      { label: 'u', stroke: '#008000', scale: 'u', spanGaps: true },
      { label: 'y min', stroke: '#8888ff', spanGaps: true },
      { label: 'y max', stroke: '#8888ff', spanGaps: true },
      { label: 'u min', stroke: '#88c888', scale: 'u', spanGaps: true },
      { label: 'u max', stroke: '#88c888', scale: 'u', spanGaps: true },
    ], [[column(chart.rows, 0), column(chart.rows, 1), column(chart.rows, 3)],
      [envelope(0), envelope(1), envelope(2), envelope(3), envelope(4)]], kTwoScales, kTwoAxes);
  },
};

// The fragment as nodes, each placeholder replaced by its chart. The
// placeholders are replaced while the fragment is parsed in a separate
// document, so none is ever loaded as an image.
function show(report) {
  for (const chart of plots) chart.destroy();
  plots = [];
  const parsed = new DOMParser().parseFromString(`<body>${report.html}</body>`, 'text/html');
  const places = [...parsed.body.querySelectorAll('img[src^="chart:"]')].map((image) => {
    const place = parsed.createElement('div');
    place.className = 'report-chart';
    place.dataset.chart = image.getAttribute('src');
    place.dataset.width = image.getAttribute('width');
    place.dataset.height = image.getAttribute('height');
    image.replaceWith(place);
    return place;
  });
  const body = $('report-body');
  body.replaceChildren(...[...parsed.body.childNodes].map((node) => document.adoptNode(node)));
  reportState.charts = [];
  for (const place of places) {
    const name = place.dataset.chart;
    const width = Number(place.dataset.width);
    const size = { width: Math.min(width, body.clientWidth || width), height: Number(place.dataset.height) };
    const data = report.charts[name];
    if (data && kDrawers[name]) kDrawers[name](place, size, data);
    reportState.charts.push(name);
  }
  $('report-fault').textContent = report.fault ? `Ошибка при моделировании выбранного проекта: ${report.fault}` : '';
}

// Computes and shows the report; while one is computed, only the latest
// request is computed next. `request()` gives {text, separator, alfa, identity}
// at the moment the report is asked for.
export async function showReport(engine, request) {
  wanted = request();
  $('report').hidden = false;
  if (reportState.busy) return;
  reportState.busy = true;
  $('report-status').textContent = 'Составляю отчёт…';
  try {
    while (wanted !== null) {
      const { text, separator, alfa, identity } = wanted;
      wanted = null;
      const report = await engine.call('report', text, { alfa, identity, decimalSeparator: separator });
      if (wanted !== null) continue;
      reportState.alfa = alfa ?? null;
      reportState.error = report.error ?? null;
      if (report.error) {
        $('report-body').replaceChildren();
        $('report-fault').textContent = `Отчёт не составлен: ${report.error}`;
      } else {
        show(report);
      }
      ++reportState.count;
    }
  } finally {
    reportState.busy = false;
    $('report-status').textContent = '';
  }
}
