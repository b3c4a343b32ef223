#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 60) from the
# seed corpus in tests/fuzz/corpus. Findings are written to $FUZZ_OUT (default
# build-fuzz/findings) and fail the run.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini_lookup number_text log_format command)
build=$root/build-fuzz
out=${FUZZ_OUT:-$build/findings}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMODALSYNTH_BUILD_FUZZ=ON -DMODALSYNTH_BUILD_UI=OFF -DMODALSYNTH_BUILD_TESTS=OFF -DMODALSYNTH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$out"

for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$out/$target-")
  # Parameter files may be long; the lookup must read them in bounded memory.
  [ "$target" = ini_lookup ] && options+=(-max_len=200000)
  echo "== fuzz_$target for ${seconds}s"
  "$build/bin/fuzz_$target" "${options[@]}" "$corpus" 2>&1 | grep -E '^#[0-9]+ *DONE|^stat::number_of_executed_units|^==[0-9]+==ERROR|SUMMARY|Done [0-9]+ runs' || true
  rm -rf "$corpus"
  if ls "$out/$target-"* >/dev/null 2>&1; then
    echo "fuzz_$target found a failing input:"; ls "$out/$target-"*
    exit 1
  fi
done
