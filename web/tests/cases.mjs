// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter files both the Node and the browser tests run, each with the
// locale the native command line runs under and the separator the module is
// given for it, and the commands run on it.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const shippedText = readFileSync(path.join(root, 'data/modalsynth.txt'), 'utf8');

// The shipped file with the [section] key=value lines given replaced.
function shippedWith(values) {
  let text = shippedText;
  for (const [key, value] of Object.entries(values)) {
    const line = new RegExp(`^${key}=.*$`, 'm');
    if (!line.test(text)) throw new Error(`no ${key} in the shipped file`);
    text = text.replace(line, `${key}=${value}`);
  }
  return text;
}

const dot = { locale: 'C.UTF-8', separator: '.' };
const comma = { locale: 'ru_RU.UTF-8', separator: ',' };

export const cases = [
  { name: 'shipped', text: shippedText, ...dot, alfa: '7.5' },
  { name: 'shipped-comma-locale', text: shippedText, ...comma, alfa: '7,5' },
  { name: 'decimal-comma', text: shippedWith({ part: '0,02', alfastep: '0,25', a1: '0,15' }), ...comma, alfa: '6,25' },
  { name: 'decimal-point', text: shippedWith({ part: '0.02', alfa1: '2.5', alfa2: '9.5', u0: '12.5' }), ...dot,
    alfa: '3.125' },
  // A coarse step for a fast loop: the simulation runs away as alfa grows.
  { name: 'diverging', text: shippedWith({ factor: '1', alfa1: '20', alfa2: '200', alfastep: '20' }), ...dot,
    alfa: '120' },
  // No plant gain: the coefficients divide by zero.
  { name: 'fault', text: shippedWith({ Ku: '0' }), ...dot, alfa: '5' },
  { name: 'empty-sweep', text: shippedWith({ alfa1: '15', alfa2: '5' }), ...dot, alfa: '5' },
  // Values the reader does not take: warnings on standard error, defaults used.
  { name: 'unreadable-values', text: shippedWith({ u0: '10 V', a2: '1,0e-2' }), ...dot, alfa: '6' },
];

// The commands of every case: ALFA is the case's typed alfa.
export const commands = [
  ['coefficients', 'ALFA'],
  ['--form', 'itae', 'coefficients', 'ALFA'],
  ['sweep'],
  ['--form', 'bessel', 'sweep'],
  ['response', 'ALFA'],
  ['--saturate', 'response', 'ALFA'],
  ['--spread', '10', '--samples', '8', 'response', 'ALFA'],
  ['margins'],
  ['forms'],
  ['coefficients', 'abc'],
  ['--bogus', 'sweep'],
];

export function argsFor(command, testCase) {
  return command.map((arg) => (arg === 'ALFA' ? testCase.alfa : arg));
}
