// SPDX-License-Identifier: GPL-3.0-or-later
// A smoke check of the page in Firefox (Debian's firefox-esr, headless),
// driven through WebDriver BiDi directly: the page opened from disk gets its
// engine worker ready, a sweep draws the chart and the design view, and
// nothing is reported as an error. (playwright-core's Firefox driver needs
// BiDi commands this Firefox does not have.)
// Usage: node web/tests/firefox_smoke.mjs build-web/modalsynth.html [firefox]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const { ws: WebSocket } = createRequire(import.meta.url)('playwright-core/lib/utilsBundle');
const [pagePath, firefox = '/usr/bin/firefox-esr'] = process.argv.slice(2);
const profile = mkdtempSync(path.join(os.tmpdir(), 'modalsynth-firefox-'));
const browser = spawn(firefox, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port', '0'],
  { stdio: ['ignore', 'ignore', 'pipe'] });

function fail(message) {
  console.error(`firefox smoke: ${message}`);
  browser.kill();
  rmSync(profile, { recursive: true, force: true });
  process.exit(1);
}
setTimeout(() => fail('no answer within 120 s'), 120000).unref();

// The BiDi address Firefox prints on standard error.
const address = await new Promise((resolve) => {
  let text = '';
  browser.stderr.on('data', (chunk) => {
    text += chunk;
    const found = text.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
    if (found) resolve(found[1]);
  });
});
const socket = new WebSocket(`${address}/session`);
await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
const waiting = new Map();
const logged = [];
socket.on('message', (data) => {
  const message = JSON.parse(data);
  if (message.id !== undefined) waiting.get(message.id)?.(message);
  else if (message.method === 'log.entryAdded' && message.params.level === 'error') logged.push(message.params.text);
});
let nextId = 0;
function send(method, params) {
  const id = nextId++;
  socket.send(JSON.stringify({ id, method, params }));
  return new Promise((resolve) => waiting.set(id, (message) => {
    if (message.type === 'error') fail(`${method}: ${message.error} ${message.message}`);
    resolve(message.result);
  }));
}

await send('session.new', { capabilities: {} });
await send('session.subscribe', { events: ['log.entryAdded'] });
const { contexts: [{ context }] } = await send('browsingContext.getTree', {});
await send('browsingContext.navigate', { context, url: pathToFileURL(path.resolve(pagePath)).href, wait: 'complete' });
// Evaluates `expression` in the page until it is true.
async function waitFor(expression, what) {
  for (;;) {
    const { result } = await send('script.evaluate', { expression, target: { context }, awaitPromise: false });
    if (result.type === 'boolean' && result.value) return;
    if (logged.length > 0) fail(`error while waiting for ${what}: ${logged.join('; ')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
await waitFor('window.modalsynthPage?.ready === true', 'the form');
await send('script.evaluate', { expression: 'document.getElementById("sweep").click()', target: { context },
  awaitPromise: false });
await waitFor('window.modalsynthPage.chartRows.length > 0 && window.modalsynthPage.design.alfa !== null && ' +
  '!window.modalsynthPage.design.busy', 'the sweep and the design view');
const { result } = await send('script.evaluate', { target: { context }, awaitPromise: false,
  expression: 'JSON.stringify([window.modalsynthPage.chartRows.length, window.modalsynthPage.optimum?.alfa, ' +
    'window.modalsynthPage.design.stdout.length])' });
if (logged.length > 0) fail(`errors: ${logged.join('; ')}`);
console.log(`firefox smoke: chart points, optimum, design lines ${result.value}`);
await send('session.end', {});
browser.kill();
rmSync(profile, { recursive: true, force: true });
process.exit(0);
