// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep's runs computed by several engine workers at once: worker k of n
// takes the runs k, k + n, k + 2n, ... of the sweep's schedule, in rounds that
// grow until a round says the sweep ends; the worker that then runs the sweep
// command takes them all (run's providedRuns), so its outputs are those of one
// worker computing every run.
import { EngineWorker } from './engine_worker.js';

const kFirstRound = 4;   // runs per worker in the first round
const kLargestRound = 64;
// Runs each worker computes when it starts, so that the browser compiles the
// simulation's code fully while the cores are still idle: it does so only
// for code that has run, on a background thread, which gets little time once
// every core runs a worker, and until then the code runs 2 to 3 times slower.
const kWarmUpRuns = 2;

export class SweepWorkers {
  // `engine` runs the sweep command and takes a share too; count - 1 more
  // workers are started from `workerSource`; each first computes a few runs
  // of `warmUpText`.
  constructor(workerSource, engine, count, warmUpText) {
    this.workers = [engine];
    for (let k = 1; k < count; ++k) this.workers.push(new EngineWorker(workerSource));
    if (count > 1) {
      for (const worker of this.workers)
        worker.call('sweepRuns', warmUpText, 0, 1, kWarmUpRuns).catch(() => {});  // a stop may end it
    }
  }

  get count() { return this.workers.length; }

  // The runs' lines for the parameter text, or '' with one worker.
  async runs(parametersText, decimalSeparator) {
    const n = this.workers.length;
    if (n === 1) return '';
    let lines = '';
    for (let first = 0, round = kFirstRound; ; first += round * n, round = Math.min(2 * round, kLargestRound)) {
      const answers = await Promise.all(this.workers.map((worker, k) =>
        worker.call('sweepRuns', parametersText, first + k, n, round, decimalSeparator)));
      lines += answers.join('');
      if (answers.some((answer) => answer.endsWith('end\n'))) return lines;
    }
  }

  // Ends every worker's work at once (each starts afresh), the sweep's included.
  stop(reason) {
    for (const worker of this.workers) worker.stop(reason);
  }
}
