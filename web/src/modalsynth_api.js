// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript API of the WebAssembly engine: runs one command of the
// command line on a parameter text and gives back what the command line
// gives (its standard output and error, exit status, and the JSON and CSV it
// writes). The module is the command line itself, so its outputs are the
// command line's by construction. The same code serves Node and the page.

// The options that take a value, so that the command word can be found.
const kValueOptions = new Set(['--params', '--csv', '--json', '--png', '--svg', '--spread', '--samples', '--seed',
  '--envelope-csv', '--pdf', '--html', '--student', '--group', '--variant', '--form']);
// Which commands write a JSON object and which a CSV table.
const kJsonCommands = new Set(['sweep', 'response', 'forms']);
const kCsvCommands = new Set(['sweep', 'response', 'margins', 'forms']);

// The command word of an argument list, or undefined.
function commandOf(args) {
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--') return args[i + 1];
    if (kValueOptions.has(args[i])) ++i;
    else if (!args[i].startsWith('-')) return args[i];
  }
  return undefined;
}

function splitLines(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// `createEngine` is the module factory the build makes (createModalsynthEngine).
function createModalsynth(createEngine) {
  let engine = null;  // the module's promise; made again after a run that aborted it
  let out = [];
  let err = [];
  const decoder = new TextDecoder('utf-8');
  const instance = () => {
    engine ??= createEngine({
      noInitialRun: true,
      stdin: () => null,
      // The module hands over signed bytes.
      stdout: (byte) => out.push(byte & 0xff),
      stderr: (byte) => err.push(byte & 0xff),
      print: () => {},
      printErr: () => {},
      // Ending main returns its status to callMain; nothing of Node's process changes.
      quit: (status, toThrow) => { throw toThrow; },
    });
    return engine;
  };

  function mkdirs(FS, folder) {
    let path = '';
    for (const part of folder.split('/').filter(Boolean)) {
      path += '/' + part;
      if (!FS.analyzePath(path).exists) FS.mkdir(path);
    }
  }

  function readIfWritten(FS, path) {
    return FS.analyzePath(path).exists ? FS.readFile(path, { encoding: 'utf8' }) : null;
  }

  // Runs `args` (the command line's arguments without --params, e.g.
  // ['sweep'] or ['--form', 'itae', 'coefficients', '1,5']) on the parameter
  // text. Options:
  //   decimalSeparator  the separator of the regional settings ('.' by default);
  //   language          the language of the help texts, 'ru' (the default, as
  //                     the page's) or 'en', as the native command line under a
  //                     Russian or another locale;
  //   providedRuns      runs of the sweep computed elsewhere (sweepRuns' texts,
  //                     joined): the sweep takes them instead of computing them;
  //   folder            where the files are in the module's memory ('/modalsynth'):
  //                     modalsynth.txt, result.json, result.csv (the JSON names the
  //                     parameter file's path).
  // Returns {stdout: [lines], stderr: [lines], stdoutText, stderrText, exitCode,
  // json, csv}: json and csv are texts, or null when the command wrote none.
  async function run(parametersText, args, options = {}) {
    const folder = options.folder ?? '/modalsynth';
    const { module, path: params } = await withParameters(folder, parametersText, options.decimalSeparator);
    const { FS } = module;
    const paths = { params, json: `${folder}/result.json`, csv: `${folder}/result.csv` };
    for (const path of [paths.json, paths.csv]) if (FS.analyzePath(path).exists) FS.unlink(path);

    const command = commandOf(args);
    const given = new Set(args);
    const extra = ['--params', paths.params];
    if (kJsonCommands.has(command) && !given.has('--json')) extra.push('--json', paths.json);
    if (kCsvCommands.has(command) && !given.has('--csv')) extra.push('--csv', paths.csv);

    module.ccall('modalsynth_set_language', null, ['string'], [options.language ?? 'ru']);
    if (options.providedRuns) {
      module.ccall('modalsynth_hand_over_runs', null, ['string'], [options.providedRuns]);
    }
    out = [];
    err = [];
    let exitCode;
    try {
      exitCode = module.callMain([...extra, ...args]);
      module._fflush(0);
    } catch (error) {
      // The module aborted (it should not): the next run starts a fresh one.
      engine = null;
      err.push(...new TextEncoder().encode(`Внутренняя ошибка модуля: ${error}\n`));
      exitCode = 2;
    }
    const stdoutText = decoder.decode(new Uint8Array(out));
    const stderrText = decoder.decode(new Uint8Array(err));
    return {
      stdout: splitLines(stdoutText),
      stderr: splitLines(stderrText),
      stdoutText,
      stderrText,
      exitCode,
      json: engine ? readIfWritten(FS, paths.json) : null,
      csv: engine ? readIfWritten(FS, paths.csv) : null,
    };
  }

  // A text-returning export of the module on text arguments.
  async function call(name, ...texts) {
    const module = await instance();
    return module.ccall(name, 'string', texts.map(() => 'string'), texts);
  }

  // The module with the parameter text written to `folder`/modalsynth.txt
  // and the decimal separator set for reading it; gives that file's path.
  async function withParameters(folder, parametersText, decimalSeparator) {
    const module = await instance();
    mkdirs(module.FS, folder);
    const path = `${folder}/modalsynth.txt`;
    module.FS.writeFile(path, parametersText);
    module.ccall('modalsynth_set_decimal_separator', null, ['string'], [decimalSeparator ?? '.']);
    return { module, path };
  }

  // The problems the reader finds in a parameter text: [{section, key, text,
  // reason, taken}] of its values, then [{what, reason}] of the lines it
  // passes over, under the decimal separator given.
  async function parameterProblems(parametersText, decimalSeparator) {
    const { path } = await withParameters('/modalsynth-form', parametersText, decimalSeparator);
    return JSON.parse(await call('modalsynth_parameter_problems', path));
  }

  // The Bode chart of the design for `alfa` (a number) on the parameter text:
  // {alfa, points: [[frequency, magnitude_db, phase_deg]...]} or {alfa, error}.
  async function frequencyResponse(parametersText, alfa, decimalSeparator) {
    const { module, path } = await withParameters('/modalsynth-bode', parametersText, decimalSeparator);
    return JSON.parse(module.ccall('modalsynth_frequency_response', 'string', ['string', 'number'], [path, alfa]));
  }

  // The sweep's runs number first, first + stride, ... (at most count) on the
  // parameter text, as lines for run's providedRuns; the last line is "end"
  // when the sweep ends among them (its schedule, or a run that ends it), else "more".
  async function sweepRuns(parametersText, first, stride, count, decimalSeparator) {
    const { module, path } = await withParameters('/modalsynth-runs', parametersText, decimalSeparator);
    return module.ccall('modalsynth_sweep_runs', 'string', ['string', 'number', 'number', 'number'],
      [path, first, stride, count]);
  }

  // The lab report on the parameter text, as `report [ALFA]` computes it:
  // options alfa (a number; the sweep's optimum when left out), identity
  // ({student, group, variant}: the title block's fields over the file's)
  // and decimalSeparator. Returns {html, charts, fault}: the report's
  // sections as an HTML fragment whose charts are <img src="chart:NAME">
  // placeholders, the data of each ({"chart:sweep": {...}, ...}), and the
  // message of a fault in the design's run or null; {error} when no report
  // can be made.
  async function report(parametersText, options = {}) {
    const { module, path } = await withParameters('/modalsynth-report', parametersText, options.decimalSeparator);
    return JSON.parse(module.ccall('modalsynth_report', 'string', ['string', 'number', 'string'],
      [path, options.alfa ?? NaN, JSON.stringify(options.identity ?? {})]));
  }

  // One call at a time: the module's files and streams are shared.
  let queue = Promise.resolve();
  const serial = (work) => {
    const result = queue.then(work);
    queue = result.catch(() => {});
    return result;
  };
  return {
    run: (parametersText, args, options) => serial(() => run(parametersText, args, options)),
    // The parameter table: [{section, key, kind, default, label, unit, choices, optional}].
    parameterTable: () => serial(async () => JSON.parse(await call('modalsynth_parameter_table'))),
    // A key's value text as the reader finds it ('' when missing).
    parameterValue: (text, section, key) => serial(() => call('modalsynth_parameter_value', text, section, key)),
    // The text with one value changed in place, every other byte kept.
    updateParameter: (text, section, key, value) =>
      serial(() => call('modalsynth_update_parameter', text, section, key, value)),
    parameterProblems: (text, decimalSeparator) => serial(() => parameterProblems(text, decimalSeparator)),
    frequencyResponse: (text, alfa, decimalSeparator) =>
      serial(() => frequencyResponse(text, alfa, decimalSeparator)),
    sweepRuns: (text, first, stride, count, decimalSeparator) =>
      serial(() => sweepRuns(text, first, stride, count, decimalSeparator)),
    report: (text, options) => serial(() => report(text, options)),
  };
}

module.exports = { createModalsynth, commandOf };
