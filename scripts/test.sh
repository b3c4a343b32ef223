#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: the plain
# build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of every fuzz target (FUZZ_SECONDS each, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
passed=0

# Runs CTest in a build folder and adds its count of tests to the total.
run_ctest() {
  local dir=$1 log
  shift
  log=$(mktemp)
  (cd "$dir" && env "$@" ctest -j"$(nproc)" --output-on-failure --timeout 900) | tee "$log"
  passed=$((passed + $(sed -n 's/.* 0 tests failed out of \([0-9]*\)$/\1/p' "$log")))
  rm -f "$log"
}

echo "== plain build"
bash "$root/scripts/build.sh" "$root/build"
run_ctest "$root/build" LC_ALL=C.UTF-8

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DMODALSYNTH_SANITIZE=ON -DMODALSYNTH_BUILD_BENCH=OFF
run_ctest "$root/build-asan" LC_ALL=C.UTF-8 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1

echo "== fuzz targets"
bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
passed=$((passed + 4))

echo "$passed passed, 0 failed"
