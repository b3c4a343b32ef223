// SPDX-License-Identifier: GPL-3.0-or-later
// The engine in a Web Worker: the page posts {id, method, args} and gets back
// {id, result} or {id, error}. The page builds it from a Blob of this bundle,
// so it starts from a file opened from disk too.
const { createModalsynth } = require('./modalsynth_api.js');
const createModalsynthEngine = require('modalsynth-engine');

const modalsynth = createModalsynth(createModalsynthEngine);

self.onmessage = async ({ data: { id, method, args } }) => {
  try {
    self.postMessage({ id, result: await modalsynth[method](...args) });
  } catch (error) {
    self.postMessage({ id, error: String(error) });
  }
};
