#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and runs the whole test suite: the plain
# build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a short run of every fuzz target (FUZZ_SECONDS each, default 60), and the
# Debian package (built, checked by lintian, unpacked and run). Every stage
# runs; the closing line counts the tests from their own results: CTest's
# JUnit report, each fuzz target's and the package check's exit status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
passed=0 failed=0 skipped=0

# The value of the attribute $1 of the <testsuite> element of CTest's JUnit report $2.
testsuite_attribute() {
  tr '\n\t' '  ' < "$2" | sed -n "s/.*<testsuite [^>]* $1=\"\([0-9]*\)\".*/\1/p"
}

# Runs CTest in the build folder $1 (with the environment "$@" after it) and
# adds the counts of its JUnit report.
run_ctest() {
  local dir=$1 report
  shift
  report=$reports/$(basename "$dir").xml
  (cd "$dir" && env "$@" ctest -j"$(nproc)" --output-on-failure --timeout 900 --output-junit "$report") || true
  if [ ! -s "$report" ]; then
    echo "CTest wrote no report in $dir"
    failed=$((failed + 1))
    return
  fi
  local tests failures skips
  tests=$(testsuite_attribute tests "$report")
  failures=$(testsuite_attribute failures "$report")
  skips=$(( $(testsuite_attribute skipped "$report") + $(testsuite_attribute disabled "$report") ))
  passed=$((passed + tests - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
}

# Runs "$@" as one test that passes when it exits with status 0.
run_check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

echo "== plain build"
bash "$root/scripts/build.sh" "$root/build"
run_ctest "$root/build" LC_ALL=C.UTF-8

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DMODALSYNTH_SANITIZE=ON -DMODALSYNTH_BUILD_BENCH=OFF
run_ctest "$root/build-asan" LC_ALL=C.UTF-8 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1

echo "== fuzz targets"
for target in $(bash "$root/scripts/fuzz.sh" --list); do
  run_check bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}" "$target"
done

echo "== Debian package"
run_check bash -c "bash '$root/scripts/package.sh' '$root/build-deb' && bash '$root/scripts/check-package.sh' '$root/build-deb'"

[ "$skipped" -eq 0 ] || echo "$skipped skipped (their reasons are in CTest's output above)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
