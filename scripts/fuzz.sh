#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 60) from the
# seed corpus in tests/fuzz/corpus (every target of tests/fuzz by default).
# Findings are written to $FUZZ_OUT (default build-fuzz/findings). A target
# that finds a failing input, does not start or ends with any other status
# than libFuzzer's success fails the run; the other targets still run.
# With FUZZ_KEEP=1 the inputs of a passing run that reach code the kept
# corpus does not are merged into tests/fuzz/corpus/<target> (libFuzzer's
# -merge=1), so that short runs start from what longer ones found.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#   bash scripts/fuzz.sh --list      prints the targets, one a line
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all_targets() {
  local source name
  for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=${source##*/fuzz_}
    echo "${name%.cpp}"
  done
}
if [ "${1:-}" = --list ]; then
  all_targets
  exit 0
fi
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(all_targets)
build=$root/build-fuzz
out=${FUZZ_OUT:-$build/findings}

# Line tables only: enough for the sanitizers' reports, and a faster compile.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DMODALSYNTH_BUILD_FUZZ=ON -DMODALSYNTH_BUILD_UI=OFF -DBUILD_TESTING=OFF -DMODALSYNTH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$out"

# The working corpus and the log of the target running now; gone on any exit.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  rm -rf "$work/corpus" && mkdir "$work/corpus"
  if ! cp -r "$root/tests/fuzz/corpus/$target/." "$work/corpus/"; then
    echo "fuzz_$target failed: no seed corpus"
    failed+=("$target")
    continue
  fi
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$out/$target-")
  # Parameter files may be long; the lookup must read them in bounded memory.
  [ "$target" = ini_lookup ] && options+=(-max_len=200000)
  echo "== fuzz_$target for ${seconds}s"
  status=0
  "$build/bin/fuzz_$target" "${options[@]}" "$work/corpus" >"$work/log" 2>&1 || status=$?
  grep -E '^#[0-9]+ *DONE|^stat::number_of_executed_units|^==[0-9]+==ERROR|SUMMARY|Done [0-9]+ runs' "$work/log" || true
  if [ "$status" -ne 0 ] || ls "$out/$target-"* >/dev/null 2>&1; then
    echo "fuzz_$target failed (exit status $status):"
    tail -n 20 "$work/log"
    ls "$out/$target-"* 2>/dev/null || true
    failed+=("$target")
  else
    echo "fuzz_$target passed"
    if [ -n "${FUZZ_KEEP:-}" ]; then
      "$build/bin/fuzz_$target" -merge=1 "${options[@]:1}" "$root/tests/fuzz/corpus/$target" "$work/corpus" >"$work/log" 2>&1 \
        || { echo "fuzz_$target: the merge into the kept corpus failed"; tail -n 5 "$work/log"; failed+=("$target"); }
    fi
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "failed fuzz targets: ${failed[*]}"; exit 1; }
