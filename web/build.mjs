// SPDX-License-Identifier: GPL-3.0-or-later
// Bundles the WebAssembly engine built by CMake into
//   OUT/modalsynth.js    the API for Node (require it);
//   OUT/modalsynth.html  the page: one file, the engine, the worker, the chart
//                        library and the styles inlined, no request at run time.
// Usage: node web/build.mjs ENGINE_JS OUT_FOLDER
import { build } from 'esbuild';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [engineJs, out] = process.argv.slice(2).map((given) => path.resolve(given));
if (!engineJs || !out) {
  console.error('usage: node web/build.mjs ENGINE_JS OUT_FOLDER');
  process.exit(64);
}

// Written whole, then renamed: an earlier file stays until the new one is complete.
function writeWhole(file, text) {
  writeFileSync(`${file}.tmp`, text);
  renameSync(`${file}.tmp`, file);
}

const common = {
  bundle: true,
  write: false,
  alias: { 'modalsynth-engine': engineJs },
  logLevel: 'warning',
  legalComments: 'inline',
};
// The engine's Node branch is never taken in a browser; its modules stay out.
const nodeModules = ['fs', 'path', 'crypto', 'url', 'worker_threads', 'child_process'];

const nodeApi = await build({ ...common, entryPoints: [path.join(here, 'src/node_entry.js')], platform: 'node',
  format: 'cjs' });
writeWhole(path.join(out, 'modalsynth.js'), nodeApi.outputFiles[0].text);

const worker = await build({ ...common, entryPoints: [path.join(here, 'src/worker.js')], platform: 'browser',
  format: 'iife', external: nodeModules, minify: true });
const workerSource = worker.outputFiles[0].text;

const page = await build({
  ...common,
  entryPoints: [path.join(here, 'src/page.js')],
  platform: 'browser',
  format: 'iife',
  minify: true,
  outdir: out,
  loader: { '.txt': 'text' },
  plugins: [{
    name: 'worker-source',
    setup(builder) {
      builder.onResolve({ filter: /^worker-source$/ }, () => ({ path: 'worker-source', namespace: 'worker-source' }));
      builder.onLoad({ filter: /.*/, namespace: 'worker-source' }, () => ({
        contents: `export default ${JSON.stringify(workerSource)};`, loader: 'js' }));
    },
  }],
});
const script = page.outputFiles.find((file) => file.path.endsWith('.js')).text;
const styles = readFileSync(path.join(here, 'node_modules/uplot/dist/uPlot.min.css'), 'utf8') +
  readFileSync(path.join(here, 'src/page.css'), 'utf8');
// A "</script" inside the bundle would end the element early.
const safeScript = script.replace(/<\/script/gi, '<\\/script');
const html = readFileSync(path.join(here, 'src/page.html'), 'utf8')
  .replace('/*STYLE*/', () => styles)
  .replace('/*SCRIPT*/', () => safeScript);
writeWhole(path.join(out, 'modalsynth.html'), html);
console.log(`${path.join(out, 'modalsynth.html')}: ${(Buffer.byteLength(html) / 1048576).toFixed(2)} MB`);
