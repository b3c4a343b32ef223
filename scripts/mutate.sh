#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the test suite by the faults it catches. Each row of
# scripts/mutations.tsv puts one plausible fault into the source, in place and
# one at a time; the build folder is built incrementally and the fast tests
# (all but the Xvfb ones) run on it. The fault is killed when a test fails.
# The changed file is restored after each fault and on every exit, Ctrl-C
# included (and at the next start, should the script have been killed). Prints
# killed or survived for each fault and the share killed, and exits non-zero
# when a fault not marked equivalent survives, or when a row no longer applies
# (its text is not found exactly once, or the fault does not build). Takes
# long: not part of CI. Do not edit the tree while it runs.
#
# Usage: scripts/mutate.sh [--check] [TEXT]
#   --check  only checks that every row applies, without building
#   TEXT     runs only the rows that contain TEXT (a file name, say)
# Environment: MUTATE_BUILD, the build folder (default build, configured when
# it is not yet); JOBS, parallel build jobs and tests (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table=$root/scripts/mutations.tsv
build=${MUTATE_BUILD:-$root/build}
pending=$build/mutate-pending   # the file a fault changed, while it is changed
original=$build/mutate-original # its content before
jobs=${JOBS:-$(nproc)}
check_only=false
if [ "${1:-}" = "--check" ]; then
  check_only=true
  shift
fi
filter=${1:-}

# Replaces the one occurrence of $2 in file $1 by $3; exit status 3 when the
# text does not occur exactly once (the file is then unchanged).
replace_once() {
  MUTATE_FIND=$2 MUTATE_REPLACE=$3 perl -e '
    my ($file) = @ARGV;
    local $/;
    open(my $in, "<", $file) or die "$file: $!\n";
    my $text = <$in>;
    close($in);
    my $count = () = $text =~ /\Q$ENV{MUTATE_FIND}\E/g;
    exit 3 if $count != 1;
    $text =~ s/\Q$ENV{MUTATE_FIND}\E/$ENV{MUTATE_REPLACE}/;
    open(my $out, ">", $file) or die "$file: $!\n";
    print $out $text;
    close($out) or die "$file: $!\n";' "$1"
}

build_tree() {
  cmake --build "$build" -j"$jobs" >"$1" 2>&1
}

ctest_fast() {
  (cd "$build" && LC_ALL=C.UTF-8 ctest -E xvfb -j"$jobs" --timeout 300 "$@")
}

# Whether the fast tests pass. A test that fails is run again: a failure that
# does not repeat is a flaky test, not the fault's doing, and then the whole
# suite decides once more.
fast_tests() {
  ctest_fast --stop-on-failure >"$1" 2>&1 && return 0
  ctest_fast --rerun-failed >>"$1" 2>&1 && echo "(flaky failure, all tests again)" >>"$1" || return 1
  ctest_fast >>"$1" 2>&1
}

# Splits a row into file, find, replacement and note (tabs never collapse:
# an empty replacement deletes the text).
parse_row() {
  local rest
  file=${1%%$'\t'*}
  rest=${1#*$'\t'}
  find=${rest%%$'\t'*}
  rest=${rest#*$'\t'}
  replacement=${rest%%$'\t'*}
  note=""
  [[ $rest != *$'\t'* ]] || note=${rest#*$'\t'}
}

# Puts back the file a fault changed; the copy's new time stamp makes the
# next build compile it again.
restore() {
  if [ -f "$pending" ]; then
    cp "$original" "$root/$(cat "$pending")"
    rm -f "$pending" "$original"
  fi
}
trap restore EXIT
trap 'restore; exit 130' INT TERM

rows=()
while IFS= read -r line; do
  [ -z "$line" ] || [[ $line == \#* ]] && continue
  [ -z "$filter" ] || [[ $line == *"$filter"* ]] || continue
  rows+=("$line")
done <"$table"
echo "${#rows[@]} faults from ${table#"$root"/}"

if $check_only; then
  bad=0
  copy=$(mktemp)
  for line in "${rows[@]}"; do
    parse_row "$line"
    cp "$root/$file" "$copy" 2>/dev/null || { echo "missing file: $file"; bad=1; continue; }
    replace_once "$copy" "$find" "$replacement" || { echo "not found exactly once: $file: $find"; bad=1; }
  done
  rm -f "$copy"
  exit "$bad"
fi

logs=$build/mutate-logs
mkdir -p "$logs"
if [ -f "$pending" ]; then
  echo "restoring $(cat "$pending"), left changed by an earlier run"
  restore
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$logs/configure.log" 2>&1 ||
    { echo "configure failed: $logs/configure.log"; exit 2; }
fi
build_tree "$logs/baseline-build.log" || { echo "the tree does not build: $logs/baseline-build.log"; exit 2; }
fast_tests "$logs/baseline-tests.log" || { echo "the fast tests fail without a fault: $logs/baseline-tests.log"; exit 2; }

killed=0 survived=0 equivalent=0 broken=0 number=0
for line in "${rows[@]}"; do
  number=$((number + 1))
  parse_row "$line"
  label=$(printf '%02d %s: %s' "$number" "$file" "${note:-$find}")
  log=$logs/$(printf '%02d' "$number").log
  if [ ! -f "$root/$file" ]; then
    echo "NOT FOUND  $label (no such file)"
    broken=$((broken + 1))
    continue
  fi
  cp "$root/$file" "$original"
  echo "$file" >"$pending"
  if ! replace_once "$root/$file" "$find" "$replacement"; then
    rm -f "$pending" "$original"
    echo "NOT FOUND  $label (the text is not there exactly once)"
    broken=$((broken + 1))
    continue
  fi
  started=$SECONDS
  if ! build_tree "$log"; then
    echo "NO BUILD   $label ($log)"
    broken=$((broken + 1))
  elif fast_tests "$log"; then
    if [[ ${note:-} == equivalent:* ]]; then
      echo "equivalent $label"
      equivalent=$((equivalent + 1))
    else
      echo "SURVIVED   $label ($log)"
      survived=$((survived + 1))
    fi
  elif [[ ${note:-} == equivalent:* ]]; then
    echo "KILLED     $label: marked equivalent, yet a test fails ($log)"
    broken=$((broken + 1))
  else
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) ([A-Za-z ]*)$/\1/p' "$log" | awk '!seen[$0]++' | head -3 | paste -sd, -)
    echo "killed     $label [$((SECONDS - started)) s; ${failed:-see $log}]"
    killed=$((killed + 1))
  fi
  restore
done

total=$((killed + survived))
echo "killed $killed of $total faults ($((total > 0 ? 100 * killed / total : 100)) %);" \
  "$equivalent equivalent ones survived as they must; $broken rows to look at"
[ "$survived" -eq 0 ] && [ "$broken" -eq 0 ]
