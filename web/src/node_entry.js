// SPDX-License-Identifier: GPL-3.0-or-later
// The API for Node: const modalsynth = require('./modalsynth.js');
// await modalsynth.run(parametersText, ['sweep']).
const { createModalsynth } = require('./modalsynth_api.js');
const createModalsynthEngine = require('modalsynth-engine');

module.exports = createModalsynth(createModalsynthEngine);
