// SPDX-License-Identifier: GPL-3.0-or-later
// The design view: the design for one swept alfa, chosen with a slider. Its
// numbers come from the engine (the command line's `response ALFA`, its JSON
// and CSV, and the Bode chart's points from the same analysis code); the page
// only draws them. The sweep's exact u0 limit and Euler check come with it.
import uPlot from 'uplot';

const $ = (id) => document.getElementById(id);

// The state the tests read: the design shown and its sources.
export const designState = { busy: false, alfa: null, stdout: [], json: null, bode: null, limits: [] };

let charts = [];
let swept = [];
let summary = null;
let wanted = null;  // the alfa the slider asks for while a design is computed

function chartWidth(element) {
  return Math.max(280, Math.floor((element.parentElement.clientWidth || 742) / 2) - 12);
}

function drawPlot(id, title, series, data, scales = { x: { time: false } }, axes = [{}, {}]) {
  const element = $(id);
  const plot = new uPlot({ title, width: chartWidth(element), height: 240, scales, series, axes }, data, element);
  charts.push(plot);
}

function drawResponse(csv) {
  const columns = [[], [], []];
  for (const line of csv ? csv.split('\n').slice(1) : []) {
    if (line === '') continue;
    const [t, y, , u] = line.split(',').map(Number);
    columns[0].push(t);
    columns[1].push(y);
    columns[2].push(u);
  }
  drawPlot('response-chart', 'Переходный процесс', [{ label: 't, с' }, { label: 'y', stroke: '#0000ff' },
    { label: 'u', stroke: '#008000', scale: 'u' }], columns,
  { x: { time: false }, u: { auto: true } }, [{}, {}, { scale: 'u', side: 1, stroke: '#008000' }]);
}

function drawBode(bode) {
  const points = bode?.points ?? [];
  const frequencies = points.map((point) => point[0]);
  const scales = { x: { time: false, distr: 3 } };
  drawPlot('bode-magnitude', 'ЛАЧХ разомкнутого контура, дБ', [{ label: 'ω, 1/с' },
    { label: '|L|, дБ', stroke: '#0000ff' }], [frequencies, points.map((point) => point[1])], scales);
  drawPlot('bode-phase', 'ЛФЧХ, °', [{ label: 'ω, 1/с' }, { label: 'arg L, °', stroke: '#800080' }],
    [frequencies, points.map((point) => point[2])], scales);
}

// The poles on the complex plane: crosses for the design's, circles for the
// true closed loop's (with the measuring lags); each pole {re, im}. The
// report's pole map is drawn by the same function.
export function drawPoles(canvas, width, height, design, loop) {
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  ctx.clearRect(0, 0, width, height);
  const all = [...design, ...loop];
  const reach = Math.max(1, ...all.map((pole) => Math.abs(pole.re)), ...all.map((pole) => Math.abs(pole.im))) * 1.1;
  const x = (re) => width - 20 - ((-re) / reach) * (width - 40);
  const y = (im) => height / 2 - (im / reach) * (height / 2 - 20);
  ctx.strokeStyle = '#888';
  ctx.beginPath();
  ctx.moveTo(0, height / 2);
  ctx.lineTo(width, height / 2);
  ctx.moveTo(x(0), 0);
  ctx.lineTo(x(0), height);
  ctx.stroke();
  ctx.fillStyle = '#000';
  ctx.font = '12px sans-serif';
  ctx.fillText('Полюса: × по замыслу, ○ с измерительными звеньями', 4, 14);
  ctx.fillText(`Re = −${reach.toPrecision(3)}`, 4, height / 2 - 4);
  ctx.strokeStyle = '#c00';
  for (const pole of design) {
    ctx.beginPath();
    ctx.moveTo(x(pole.re) - 5, y(pole.im) - 5);
    ctx.lineTo(x(pole.re) + 5, y(pole.im) + 5);
    ctx.moveTo(x(pole.re) - 5, y(pole.im) + 5);
    ctx.lineTo(x(pole.re) + 5, y(pole.im) - 5);
    ctx.stroke();
  }
  ctx.strokeStyle = '#00c';
  for (const pole of loop) {
    ctx.beginPath();
    ctx.arc(x(pole.re), y(pole.im), 5, 0, 2 * Math.PI);
    ctx.stroke();
  }
}

function drawPoleMap(json) {
  const canvas = $('pole-map');
  drawPoles(canvas, chartWidth(canvas), 240, json?.design_poles ?? [], json?.closed_loop_poles ?? []);
}

// The sweep's own limits: the exact alfa where umax reaches u0 and where the
// simulation's Euler step starts to diverge.
function limitLines(sweepSummary) {
  if (!sweepSummary) return [];
  const u0 = sweepSummary.u0_limit_alfa;
  const euler = sweepSummary.euler_divergence_alfa;
  return [
    u0 === null || u0 === undefined ? 'Точная граница по u0: в переборе umax не достигает u0'
      : `Точная граница по u0: umax = u0 при alfa=${u0}`,
    euler === null || euler === undefined ? 'Проверка Эйлера: на всём переборе моделирование устойчиво'
      : `Проверка Эйлера: моделирование расходится начиная с alfa=${euler}`,
  ];
}

function show(alfa, outcome, bode) {
  designState.alfa = alfa;
  designState.stdout = outcome.stdout;
  designState.json = outcome.json ? JSON.parse(outcome.json) : null;
  designState.bode = bode;
  designState.limits = limitLines(summary);
  for (const plot of charts) plot.destroy();
  charts = [];
  drawResponse(outcome.csv);
  drawBode(bode);
  drawPoleMap(designState.json);
  $('design-report').textContent = [...outcome.stdout, ...outcome.stderr].join('\n');
  $('design-limits').textContent = designState.limits.join('\n');
}

// Computes and shows the design for `alfa`; while one is computed, only the
// latest alfa asked for is computed next.
async function request(engine, context, alfa) {
  wanted = alfa;
  if (designState.busy) return;
  designState.busy = true;
  try {
    while (wanted !== null) {
      const next = wanted;
      wanted = null;
      const { text, separator } = context();
      const outcome = await engine.call('run', text, ['response', String(next)], { decimalSeparator: separator });
      const bode = await engine.call('frequencyResponse', text, next, separator);
      if (wanted === null) show(next, outcome, bode);
    }
  } finally {
    designState.busy = false;
  }
}

// After a sweep: the slider over its alfa values, at the optimum, and the
// design there. `context()` gives the parameter text and separator in use.
export function showSweep(engine, context, sweepSummary, onError) {
  summary = sweepSummary;
  swept = (sweepSummary?.points ?? []).map((point) => point.alfa);
  const slider = $('design-alfa');
  slider.max = String(Math.max(0, swept.length - 1));
  slider.disabled = swept.length === 0;
  if (swept.length === 0) return;
  const optimum = swept.indexOf(sweepSummary.optimum?.alfa);
  slider.value = String(optimum >= 0 ? optimum : 0);
  const choose = () => {
    const alfa = swept[Number(slider.value)];
    $('design-alfa-value').textContent = `alfa=${alfa}`;
    request(engine, context, alfa).catch(onError);
  };
  slider.oninput = choose;
  choose();
}
