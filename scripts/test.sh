#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and runs the whole test suite in four
# stages, each timed:
#   1. the Debian package, which is also the plain build: dpkg-buildpackage
#      builds the program, its tests and its benchmarks with Debian's flags,
#      lintian checks the packages, CTest runs the tests in that build folder,
#      and the package's autopkgtests run on the unpacked packages;
#   2. the configuration without Qt (-DMODALSYNTH_BUILD_UI=OFF), built with
#      AddressSanitizer and UndefinedBehaviorSanitizer: build, tests, install;
#   3. a short run of every fuzz target (FUZZ_SECONDS each, default 20) from
#      the corpus kept in tests/fuzz/corpus;
#   4. the browser build (scripts/build-web.sh), its JavaScript API under Node
#      and the page in headless Chromium, both against the command line of
#      stage 1 (the shipped build).
# Every stage runs even when an earlier one failed. The closing line counts
# the tests from their own results: CTest's JUnit reports, each build, install,
# autopkgtest and fuzz target by its exit status.
set -uo pipefail
TIMEFORMAT='%R %U %S'
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" || { echo "install-deps failed: nothing can be built"; exit 1; }
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
passed=0 failed=0 skipped=0
timings=()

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
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $*"; failed=$((failed + 1)); fi
}

# Runs the package's autopkgtests on the packages in $1: one test each.
run_package_tests() {
  local line results
  results=$(bash "$root/scripts/check-package.sh" "$1" 2>&1)
  echo "$results"
  if ! grep -q '^autopkgtest .*: ' <<< "$results"; then
    failed=$((failed + 1))
    return
  fi
  while IFS= read -r line; do
    case $line in
      "autopkgtest "*": PASS") passed=$((passed + 1)) ;;
      "autopkgtest "*": FAIL"*) failed=$((failed + 1)) ;;
    esac
  done <<< "$results"
}

# Runs the Node test files "$@" (node's own runner, TAP) with the native
# command line of the shipped build and the web build, and adds their counts.
run_node_tests() {
  local results
  results=$(MODALSYNTH_CLI="$(package_build_folder)/bin/modalsynth-cli" MODALSYNTH_WEB="$root/build-web" \
    node --test --test-concurrency=1 --test-reporter=tap "$@" 2>&1)
  echo "$results" | grep -v '^ *\(duration_ms\|\.\.\.\|---\)' | grep -v '^$' | tail -n 60
  local pass fail
  pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' <<< "$results")
  fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' <<< "$results")
  if [ -z "$pass" ]; then
    echo "FAILED: node --test $*"
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + pass))
  failed=$((failed + fail))
}

# Runs the stage function $2 under the title $1 and notes how long it took:
# the time on the clock and the processor time of all its processes (which a
# busy machine does not inflate; on 2 idle cores a well-parallel build takes
# about half of it on the clock).
stage() {
  local real cpu
  echo "== $1"
  exec 3>&2
  { time "$2" 2>&3; } 2>"$reports/time"
  exec 3>&-
  read -r real cpu < <(awk '{ printf "%d %d\n", $1, $2 + $3 }' "$reports/time")
  timings+=("$(printf '%4d:%02d  %5d:%02d  %s' $((real / 60)) $((real % 60)) $((cpu / 60)) $((cpu % 60)) "$1")")
  echo "== $1: $((real / 60)) min $((real % 60)) s (processor time $((cpu / 60)) min $((cpu % 60)) s)"
}

# The folder in which the package was built: the plain build.
package_build_folder() {
  echo "$root/build-deb/source/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
}

package_stage() {
  local build=$root/build-deb
  run_check env DEB_BUILD_PROFILES=pkg.modalsynth.bench DEB_BUILD_OPTIONS="nocheck noddebs terse parallel=$(nproc)" \
    bash "$root/scripts/package.sh" "$build"
  run_ctest "$(package_build_folder)" LC_ALL=C.UTF-8
  run_package_tests "$build"
}

without_qt_sanitized_stage() {
  local build=$root/build-noui-asan
  # -O1 and line tables only: what the sanitizers need for exact reports,
  # at two thirds of the compile time of -O2 -g.
  run_check bash "$root/scripts/build.sh" "$build" -DMODALSYNTH_BUILD_UI=OFF -DMODALSYNTH_SANITIZE=ON \
    -DMODALSYNTH_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  run_ctest "$build" LC_ALL=C.UTF-8 \
    LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1
  rm -rf "$build/installed"
  run_check cmake --install "$build" --prefix "$build/installed"
  run_check test -f "$build/installed/share/modalsynth/modalsynth.txt"
}

fuzz_stage() {
  local target
  for target in $(bash "$root/scripts/fuzz.sh" --list); do
    run_check bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}" "$target"
  done
}

web_stage() {
  run_check bash "$root/scripts/build-web.sh"
  run_check test "$(stat -c %s "$root/build-web/modalsynth.html")" -le 4194304
  run_node_tests "$root/web/tests/api_matches_cli.test.mjs" "$root/web/tests/page.test.mjs" \
    "$root/web/tests/report_matches_cli.test.mjs"
  run_check node "$root/web/tests/firefox_smoke.mjs" "$root/build-web/modalsynth.html"
}

stage "Debian package and plain build" package_stage
stage "without Qt, with sanitizers" without_qt_sanitized_stage
stage "fuzz targets" fuzz_stage
stage "web" web_stage

echo "== durations (min:s): clock, processor, stage"
printf '%s\n' "${timings[@]}"
[ "$skipped" -eq 0 ] || echo "$skipped skipped (their reasons are in CTest's output above)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
