// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep's runs computed by several engine workers at once: worker k of n
// takes the runs k, k + n, k + 2n, ... of the sweep's schedule, in rounds that
// grow until a round says the sweep ends; the worker that then runs the sweep
// command takes them all (run's providedRuns), so its outputs are those of one
// worker computing every run.
import { EngineWorker } from './engine_worker.js';

const kFirstRound = 4;   // runs per worker in the first round
const kLargestRound = 64;

export class SweepWorkers {
  // `engine` runs the sweep command and takes a share too; count - 1 more
  // workers are started from `workerSource`.
  constructor(workerSource, engine, count) {
    this.workers = [engine];
    for (let k = 1; k < count; ++k) this.workers.push(new EngineWorker(workerSource));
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
