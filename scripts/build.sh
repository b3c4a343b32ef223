#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds modalsynth, its tests and its benchmarks into build/
# (or $1); further arguments go to CMake and win over these.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMODALSYNTH_BUILD_BENCH=ON "$@"
cmake --build "$build" -j"$(nproc)"
