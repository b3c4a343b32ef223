#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: the plain
# build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of every fuzz target (FUZZ_SECONDS each, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

echo "== plain build"
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest -j"$(nproc)" --output-on-failure --timeout 600)

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DMODALSYNTH_SANITIZE=ON -DMODALSYNTH_BUILD_BENCH=OFF
(cd "$root/build-asan" &&
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j"$(nproc)" --output-on-failure --timeout 900)

echo "== fuzz targets"
bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
