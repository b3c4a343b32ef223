#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds modalsynth for the browser into build-web/: the command line compiled
# to WebAssembly with Debian's emscripten (the exact software extended type, no
# threads), then bundled with esbuild into
#   build-web/modalsynth.js    the JavaScript API for Node;
#   build-web/modalsynth.html  the page, one self-contained file.
# The npm packages come from web/package-lock.json (npm ci, once).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
# Debian's emscripten finds its acorn module through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$out/cmake" -DMODALSYNTH_BUILD_UI=OFF -DMODALSYNTH_SOFT_EXT=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-fwasm-exceptions >/dev/null
cmake --build "$out/cmake" -j2 --target modalsynth_engine_wasm
if [ ! -d web/node_modules ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
node web/build.mjs "$out/cmake/bin/modalsynth-engine.js" "$out"
