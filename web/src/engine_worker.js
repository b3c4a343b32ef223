// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the engine worker: the API's methods as promises. Stop
// ends the worker at once (whatever it computes is dropped) and starts a new one.
export class EngineWorker {
  constructor(workerSource) {
    this.url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.pending = new Map();
    this.nextId = 0;
    this.start();
  }

  start() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = ({ data: { id, result, error } }) => {
      const waiting = this.pending.get(id);
      this.pending.delete(id);
      if (error !== undefined) waiting.reject(new Error(error));
      else waiting.resolve(result);
    };
  }

  call(method, ...args) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ id, method, args });
    });
  }

  // Ends every call in progress: each rejects with `reason`.
  stop(reason) {
    this.worker.terminate();
    for (const waiting of this.pending.values()) waiting.reject(reason);
    this.pending.clear();
    this.start();
  }
}
